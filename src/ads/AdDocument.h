#pragma once
// The promotion documents: XML, enciphered with the text cipher, whose root element (of any
// name) has children named "ADDIDs" that carry links and switches as attributes. Reading one
// is a pure function of its text, shared by the configuration reader, tools and fuzzing:
//
//   AdDocumentResult r = read_ad_document(file_text, pass);  // decipher, then parse
//   AdDocumentResult r = parse_ad_document(xml_text);        // already deciphered
//   if (!r) log(r.error); else for (const AdIdsElement& e : r.document.elements) ...
//
// Neither throws or crashes on any input; the error is one line naming what is wrong.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The attributes of one "ADDIDs" element that the game reads; empty optionals for those it
// does not have (an attribute that is present but empty holds "").
struct AdIdsElement {
    std::optional<std::string> GO_UR;        // the game document's URL
    std::optional<std::string> AO_UR;        // the account document's URL
    std::optional<std::string> CheckAdmb;    // read and not used
    std::optional<std::string> CheckAdIcon;  // the cross-promotion switch
    std::array<std::optional<std::string>, 6> FULAd;   // "FULAdA" .. "FULAdF": full-screen pictures
    std::array<std::optional<std::string>, 10> Pakge;  // "PakgeA" .. "PakgeJ": icon pictures
};

struct AdDocument {
    std::string root_name;
    std::vector<AdIdsElement> elements;  // the root's "ADDIDs" children, in document order
};

struct AdDocumentResult {
    bool ok = false;
    AdDocument document;  // when ok
    std::string error;    // when not: "malformed XML: ...", or the cipher's reason

    explicit operator bool() const { return ok; }
};

// Attribute names, in the order of AdIdsElement's arrays.
inline constexpr std::array<const char*, 6> kFullscreenAttributes = {"FULAdA", "FULAdB", "FULAdC",
                                                                     "FULAdD", "FULAdE", "FULAdF"};
inline constexpr std::array<const char*, 10> kIconAttributes = {"PakgeA", "PakgeB", "PakgeC", "PakgeD", "PakgeE",
                                                                "PakgeF", "PakgeG", "PakgeH", "PakgeI", "PakgeJ"};

// Parses deciphered XML text.
AdDocumentResult parse_ad_document(std::string_view xml);
// Deciphers a document's file text with pass, then parses it.
AdDocumentResult read_ad_document(std::string_view cipher_text, std::string_view pass);
