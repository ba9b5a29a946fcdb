#pragma once
// The remote configuration reader. At launch it reads the promotion documents in up to three
// stages: the shipped one (Data.xml), then the account document and the game document at
// the URLs the documents name. It leaves the promotion switch and the picture links, less
// those of apps already installed, in the run's adIDs (RunState); after all three stages over a working
// connection it copies the picture loader's template into the scene and removes itself.
//
// Log lines, in order, on a complete run: "localcomplete", "Accountcomplete",
// "globalcomplete", "adiconloader". A document that names no next URL gives "xml path is
// null" and the reader stays, idle; a failed fetch gives "filenotfound" and it removes
// itself; a document it can't decipher or parse is an error line and it stays, idle.
// The reader outlives scene loads until it removes itself.

#include <optional>
#include <string>

#include "ads/AdDocument.h"
#include "platform/core/ref.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/engine.h"

// The stage being read.
enum class XMLType { local = 0, Acount = 1, Global = 2 };

class WQN_ReaderXMLController : public Behaviour {
public:
    // The latest reader created is the run's: RunState::reader.instance.

    Prefab WQN_AdIcon_Loader;         // the picture loader's template, copied after the last stage
    std::string xmlpath;              // the document being read
    std::string encryption_password;  // the documents' pass phrase (from the configuration)
    XMLType type_xml = XMLType::local;
    AdDocument xmlObj;                // the document parsed last
    bool is_Available_adscallerobj = false;  // this reader has made the loader
    // Full-screen picture links, from "FULAdA" .. "FULAdF".
    std::string Fullscreen_AdA, Fullscreen_AdB, Fullscreen_AdC, Fullscreen_AdD, Fullscreen_AdE, Fullscreen_AdF;
    // Icon picture links, from "PakgeA" .. "PakgeJ".
    std::string ICON_AdA, ICON_AdB, ICON_AdC, ICON_AdD, ICON_AdE, ICON_AdF, ICON_AdG, ICON_AdH, ICON_AdI, ICON_AdJ;
    std::string Game_UR;     // the game document's URL, from "GO_UR"
    std::string Account_UR;  // the account document's URL, from "AO_UR"

    // Records itself in instance and outlives scene loads.
    void awake() override;
    // Reads the shipped document: directly, or on Android fetched like a URL.
    void start() override;

    // Reads the document file at xml_path, deciphers and parses it; throws on failure.
    void get_localXmlPath(const std::string& xml_path);
    // Fetches the document at xml_path, deciphers and parses it.
    Routine get_onlineXmlPath(std::string xml_path);
    // Parses deciphered text into xmlObj, then getAdValues; throws if it is not XML.
    void Parsing_Xml(const std::string& xmldata);
    // Takes the values of xmlObj's "ADDIDs" elements for this stage, then parsing_done.
    void getAdValues();
    // Moves on to the next stage, or ends the run.
    void parsing_done();
    // Rebuilds the run's link lists (RunState::adIDs) from the link fields, leaving out links that name no package,
    // a package unfit for a file name, or an installed app.
    void add_icon_inList();
    // The package a link names (see promotion_package).
    static std::optional<std::string> Get_package(const std::string& getstring, const std::string& endkey);
    // Whether the app is installed; only Android can tell, elsewhere always false.
    bool isapppresent(const std::string& app_packagename);

    // Where the shipped document is: the configured one, or Data.xml in the shipped files
    // (web/Data.xml in a page, which names the page's own documents).
    static std::string shipped_document_path();
};
