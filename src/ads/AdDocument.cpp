/*
 * Turns a promotion document into plain strings that outlive the parser. Enciphered text is
 * deciphered first and then takes the same path as plain XML; a failure at either step returns
 * early with ok still false and the reason in error. No state is kept between calls.
 */
#include "ads/AdDocument.h"

#include <cstring>

#include <pugixml.hpp>

#include "platform/io/text_cipher.h"

namespace {
// The handle is tested before the value because pugixml gives "" for a missing attribute too;
// without the test, absent and empty would look alike.
std::optional<std::string> attribute(const pugi::xml_node& element, const char* name) {
    const pugi::xml_attribute found = element.attribute(name);
    if (!found) return std::nullopt;
    // Copied because the value belongs to the parsed tree, which ends with parse_ad_document.
    return std::string(found.value());
}
}  // namespace

AdDocumentResult parse_ad_document(std::string_view xml) {
    AdDocumentResult result;
    pugi::xml_document document;
    // pugixml expands only the predefined and numeric entities, never a DTD's, so a document
    // can't grow while it is read.
    const pugi::xml_parse_result parsed =
        document.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        result.error = std::string("malformed XML: ") + parsed.description() + " at byte " +
                       std::to_string(parsed.offset);
        return result;
    }
    const pugi::xml_node root = document.document_element();
    result.document.root_name = root.name();
    // Looks at direct children of the root only. A root without any is still a success, with no
    // elements.
    for (const pugi::xml_node& child : root.children("ADDIDs")) {
        AdIdsElement element;
        element.GO_UR = attribute(child, "GO_UR");
        element.AO_UR = attribute(child, "AO_UR");
        element.CheckAdmb = attribute(child, "CheckAdmb");
        element.CheckAdIcon = attribute(child, "CheckAdIcon");
        for (size_t i = 0; i < kFullscreenAttributes.size(); ++i)
            element.FULAd[i] = attribute(child, kFullscreenAttributes[i]);
        for (size_t i = 0; i < kIconAttributes.size(); ++i) element.Pakge[i] = attribute(child, kIconAttributes[i]);
        result.document.elements.push_back(std::move(element));
    }
    result.ok = true;
    return result;
}

AdDocumentResult read_ad_document(std::string_view cipher_text, std::string_view pass) {
    const CipherResult plain = decrypt_text(cipher_text, pass);
    if (!plain) {
        AdDocumentResult result;
        result.error = plain.error;
        return result;
    }
    return parse_ad_document(plain.text);
}
