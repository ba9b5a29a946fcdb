/*
 * Runs the promotion documents through one repeating chain: get a document's text, decipher it,
 * parse it, copy its values into the link fields, then let parsing_done choose what follows.
 * type_xml ties the chain together, since it decides which fetch options apply, which values count
 * and which stage comes next. Each later stage is a new routine started from the end of the
 * previous one, so a stage that fails simply starts nothing further. The link fields are only a
 * staging area; other code gets its results through the run's adIDs.
 */
#include "ads/WQN_ReaderXMLController.h"

#include <array>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "ads/PromotionLinks.h"
#include "ads/StringCipher.h"
#include "state/RunState.h"
#include "platform/core/log.h"
#include "platform/io/config.h"
#include "platform/io/device.h"
#include "platform/io/web_request.h"
#include "platform/scene/facades.h"

namespace {
// True if at least one character of letters occurs anywhere in value; it does not look for the
// whole string. An empty value gives false.
bool holds_any(const std::string& value, const char* letters) {
    return value.find_first_of(letters) != std::string::npos;
}

// The document's name in error lines: the URL or path, made printable.
std::string document_name(const std::string& path) { return printable(path); }
}  // namespace

void WQN_ReaderXMLController::awake() {
    RunState::of(engine()).reader.instance = this;
    engine().dont_destroy_on_load(game_object());
}

std::string WQN_ReaderXMLController::shipped_document_path() {
    const std::string& configured = Config::get().promotion.document;
#ifdef __EMSCRIPTEN__
    // A page's own: it names the next documents relative to the page, where they are served.
    if (configured.empty()) return Paths::assets_dir() + "/web/Data.xml";
#endif
    if (configured.empty()) return Paths::assets_dir() + "/Data.xml";
    // The empty case has to be settled before this line, because front() on an empty string is
    // undefined. An absolute path is used as it is; a relative one such as "promo/a.xml" becomes
    // assets_dir + "/promo/a.xml".
    if (configured.front() == '/') return configured;
    return Paths::assets_dir() + "/" + configured;
}

void WQN_ReaderXMLController::start() {
    try {
        is_Available_adscallerobj = false;
        RunState::of(engine()).adIDs.icon_linkKey = "#icon";
        RunState::of(engine()).adIDs.fullinters_linkKey = "%fulladd";
        // Set before any reading starts, because both the fetch and getAdValues look at the stage.
        type_xml = XMLType::local;
        xmlpath = shipped_document_path();
        if (Application::platform() == RuntimePlatform::Android)
            start_routine(get_onlineXmlPath(xmlpath));  // inside the installed package: fetched like a URL
        else
            get_localXmlPath(xmlpath);
    } catch (const std::exception& e) {
        // Catches what the direct read throws. A fetched document's failures are logged inside its
        // own routine.
        Debug::log_error(std::string("ex-") + e.what());
    }
}

void WQN_ReaderXMLController::get_localXmlPath(const std::string& xml_path) {
    const size_t limit = Config::get().promotion.max_document_bytes;
    std::error_code ec;
    // On failure file_size returns the largest uintmax_t, so ec is tested before the limit;
    // otherwise a missing file would be reported as too large.
    const uintmax_t size = std::filesystem::file_size(xml_path, ec);
    std::ifstream in;
    if (!ec) in.open(xml_path, std::ios::binary);
    if (ec || !in) throw std::runtime_error("cannot read " + document_name(xml_path));
    // Checked before the content is read, so an oversized file is never loaded. A file of exactly
    // limit bytes passes.
    if (size > limit)
        throw std::runtime_error(document_name(xml_path) + " is larger than the limit of " + std::to_string(limit) +
                                 " bytes");
    std::ostringstream text;
    text << in.rdbuf();
    std::string plain;
    try {
        plain = StringCipher::Decrypt(text.str(), encryption_password);
    } catch (const StringCipherError& e) {
        throw std::runtime_error(document_name(xml_path) + ": " + e.what());
    }
    try {
        // This call also takes the values and starts the next stage's routine before it returns.
        Parsing_Xml(plain);
    } catch (const std::invalid_argument& e) {
        throw std::runtime_error(document_name(xml_path) + ": " + e.what());
    }
}

// The path is taken by value because the routine outlives the call that starts it, while the
// callers pass fields of the reader that may change later.
Routine WQN_ReaderXMLController::get_onlineXmlPath(std::string xml_path) {
    xmlpath = xml_path;
    if (xml_path.empty()) {
        Debug::log("xml path is null");
        co_return;
    }
    // The shipped document is a file of the installed game; the next ones come from URLs
    // that documents name, and may never be files nor reach this machine's network. The
    // first document is where the player pointed the game: it may be anywhere.
    WebRequestOptions options = promotion_document_options();
    options.allow_files = type_xml == XMLType::local;
    if (type_xml == XMLType::local) options.public_addresses_only = false;
    const std::shared_ptr<WebRequest> request = engine().service<WebRequests>().get_text(xml_path, options);
    co_await *request;
    if (!request->succeeded()) {
        // Offline or out of reach is how most launches without a network end the run: an
        // info line, not an error.
        Debug::log("cannot fetch " + document_name(xml_path) + ": " + request->error());
        Debug::log("filenotfound");
        destroy(game_object());
        co_return;
    }
    try {
        Parsing_Xml(StringCipher::Decrypt(request->text(), encryption_password));
    } catch (const std::exception& e) {
        Debug::log_error(document_name(xml_path) + ": " + e.what());
    }
}

void WQN_ReaderXMLController::Parsing_Xml(const std::string& xmldata) {
    AdDocumentResult parsed = parse_ad_document(xmldata);
    // Thrown before xmlObj is touched, so a document that doesn't parse leaves the previous one
    // and all link fields in place.
    if (!parsed) throw std::invalid_argument(parsed.error);
    xmlObj = std::move(parsed.document);
    getAdValues();
}

void WQN_ReaderXMLController::getAdValues() {
    // Position links a field to its attribute: FULAd[1] goes to Fullscreen_AdB, Pakge[9] to
    // ICON_AdJ. Keep both arrays in letter order.
    const std::array<std::string*, 6> fullscreen = {&Fullscreen_AdA, &Fullscreen_AdB, &Fullscreen_AdC,
                                                    &Fullscreen_AdD, &Fullscreen_AdE, &Fullscreen_AdF};
    const std::array<std::string*, 10> icons = {&ICON_AdA, &ICON_AdB, &ICON_AdC, &ICON_AdD, &ICON_AdE,
                                                &ICON_AdF, &ICON_AdG, &ICON_AdH, &ICON_AdI, &ICON_AdJ};
    // With several elements the last one wins, and an attribute it lacks empties the field rather
    // than keeping an earlier value. With no elements the fields keep the previous stage's values
    // and the chain still moves on.
    for (const AdIdsElement& element : xmlObj.elements) {
        // The account document can't redirect the chain: the game document is fetched from the
        // address the shipped document gave.
        if (type_xml == XMLType::local || type_xml == XMLType::Global) {
            Game_UR = element.GO_UR.value_or("");
            Account_UR = element.AO_UR.value_or("");
        }
        for (size_t i = 0; i < fullscreen.size(); ++i) *fullscreen[i] = element.FULAd[i].value_or("");
        for (size_t i = 0; i < icons.size(); ++i) *icons[i] = element.Pakge[i].value_or("");
        // Without the attribute the switch and the lists stay as they are, although the link
        // fields above have already been replaced.
        if (!element.CheckAdIcon) continue;
        const std::string& value = *element.CheckAdIcon;
        // Plain letter tests: "true", "True", even "not" switch on; "no", "none" switch off.
        switch (type_xml) {
            case XMLType::local:
                RunState::of(engine()).adIDs.checkAdIcon = false;  // the shipped document can only switch off
                break;
            case XMLType::Acount:
                // A value without a "t", such as "no", changes nothing at this stage.
                if (holds_any(value, "tT")) {
                    RunState::of(engine()).adIDs.checkAdIcon = true;
                    add_icon_inList();
                }
                break;
            case XMLType::Global:
                // The "t" test comes first, so "not" switches on although it also holds an "n". A
                // value with neither letter, such as "0", leaves the account stage's result
                // standing.
                if (holds_any(value, "tT")) {
                    RunState::of(engine()).adIDs.checkAdIcon = true;
                    add_icon_inList();
                } else if (holds_any(value, "nN")) {
                    RunState::of(engine()).adIDs.Iconlist.clear();  // the full-screen list stays
                    RunState::of(engine()).adIDs.checkAdIcon = false;
                }
                break;
        }
    }
    parsing_done();
}

// On entry type_xml is still the stage just finished. The connection is asked for once, so all
// branches judge the same answer.
void WQN_ReaderXMLController::parsing_done() {
    try {
        const bool connected = Application::internet_reachable();
        if (connected && type_xml == XMLType::local) {
            // The stage must advance before the routine starts, because the routine reads it to
            // choose its options: still at local, it would accept files and non-public addresses
            // for a URL named by a document.
            type_xml = XMLType::Acount;
            Debug::log("localcomplete");
            start_routine(get_onlineXmlPath(Account_UR));
        } else if (connected && type_xml == XMLType::Acount) {
            type_xml = XMLType::Global;
            Debug::log("Accountcomplete");
            start_routine(get_onlineXmlPath(Game_UR));
        } else if (connected && type_xml == XMLType::Global) {
            // Set before the loader is copied, and it stays true even if there is no template.
            RunState::of(engine()).adIDs.is_ParsingDone = true;
            if (!is_Available_adscallerobj) {
                is_Available_adscallerobj = true;
                Debug::log("globalcomplete");
                Debug::log("adiconloader");
                if (WQN_AdIcon_Loader.build)
                    instantiate(WQN_AdIcon_Loader, Vector3(0.0f), Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
                else
                    Debug::log_error("the reader has no picture loader template to copy");
            }
            destroy(game_object());
        } else {
            // No connection after any stage: no cross-promotion in this run.
            RunState::of(engine()).adIDs.is_ParsingDone = false;
            destroy(game_object());
        }
    } catch (const std::exception& e) {
        // Caught here so that a failure in moving on isn't reported by the callers as a fault of
        // the document.
        Debug::log_error(std::string("ex-") + e.what());
    }
}

// Both lists are emptied first, so a later document replaces the earlier one's links instead of
// adding to them. Order follows the fields and equal links are not merged; if every link passes,
// Iconlist gets 11 entries (ten icons and one full-screen) and FullInst_list 5.
void WQN_ReaderXMLController::add_icon_inList() {
    RunState::of(engine()).adIDs.Iconlist.clear();
    RunState::of(engine()).adIDs.FullInst_list.clear();
    auto consider = [this](const std::string& link, std::vector<std::string>& list) {
        const std::optional<std::string> package = Get_package(link, ".");
        if (!package) return;  // no package named: skipped
        // The package becomes a file name in the data folder.
        if (!is_safe_package_name(*package)) {
            Debug::log_error("promotion link refused: \"" + printable(link) + "\": its package \"" +
                             printable(*package) + "\" is not a name of letters, digits, '.', '_' and '-'");
            return;
        }
        // Asked only after the name check, so the platform query gets nothing but well-formed
        // names.
        if (isapppresent(*package)) return;
        list.push_back(link);
    };
    for (const std::string* link : {&ICON_AdA, &ICON_AdB, &ICON_AdC, &ICON_AdD, &ICON_AdE, &ICON_AdF, &ICON_AdG,
                                    &ICON_AdH, &ICON_AdI, &ICON_AdJ})
        consider(*link, RunState::of(engine()).adIDs.Iconlist);
    consider(Fullscreen_AdA, RunState::of(engine()).adIDs.Iconlist);  // the first full-screen picture joins the icons
    for (const std::string* link : {&Fullscreen_AdB, &Fullscreen_AdC, &Fullscreen_AdD, &Fullscreen_AdE, &Fullscreen_AdF})
        consider(*link, RunState::of(engine()).adIDs.FullInst_list);
}

std::optional<std::string> WQN_ReaderXMLController::Get_package(const std::string& getstring,
                                                                const std::string& endkey) {
    return promotion_package(getstring, endkey);
}

bool WQN_ReaderXMLController::isapppresent(const std::string& app_packagename) {
    if (Application::platform() != RuntimePlatform::Android) return false;
    return Application::is_package_installed(app_packagename);
}
