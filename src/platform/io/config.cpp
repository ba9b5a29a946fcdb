/*
 * Turns TOML text into a GameConfig and keeps the result for the engine. The text is first parsed
 * into a table; a Reader then copies each known key over a starting GameConfig, so a setting that
 * is absent stays as it was. Pass phrases from the environment are laid on after every parse and
 * reset, so a file cannot displace them. A load replaces the whole configuration, except that the
 * player's file is read over the settings already in force. Malformed input ends as an error line,
 * not as an exception to the caller. The functions in Config forward to the current engine's
 * Configuration.
 */
#include "platform/io/config.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <climits>
#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>

#include <toml++/toml.h>

#include "platform/core/log.h"
#include "platform/core/text_format.h"

namespace {
// One line, whatever the file holds: the parser quotes what it saw, and a quoted key may
// hold line breaks.
void report(DeveloperLog* log, const std::string& text) {
    // A null log drops the line, so callers pass theirs on without testing it.
    if (log) log->error(message_text(text, 300));
}

// Pass phrases from the environment win over whatever the file said.
void apply_environment(GameConfig& config) {
    // A variable that is set but empty counts as unset and leaves the file's phrase in place.
    // getenv gives null for an unset one, so v is tested before *v.
    if (const char* v = std::getenv(Config::kPrivacyPassphraseEnv); v && *v) config.privacy_passphrase = v;
    if (const char* v = std::getenv(Config::kConfigPassphraseEnv); v && *v) config.config_passphrase = v;
}

// The most a promotion download may be configured to take.
constexpr size_t kMaxDownloadBytes = 64u * 1024u * 1024u;
// 4 GiB, or all a 32-bit address space holds (the web build's).
constexpr size_t kMaxCacheBytes = static_cast<size_t>(std::min<uint64_t>(uint64_t{1} << 32, SIZE_MAX));

// Stream formatting drops trailing zeros: the limits read 0.5 and 300 in an error line, where
// std::to_string would give 0.500000 and 300.000000.
std::string format_number(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// Reads the fields of a parsed file; a key of the wrong type keeps its default and is named
// in an error line.
class Reader {
public:
    Reader(const toml::table& root, const std::string& source, DeveloperLog* log) : root_(root), source_(source), log_(log) {}

    void text(const char* path, std::string& out) { read<std::string>(path, out, "a text"); }
    void flag(const char* path, bool& out) { read<bool>(path, out, "true or false"); }
    // A number (integer or not) within min..max.
    void number(const char* path, double& out, double min, double max) {
        // The path's dots lead through nested tables. If any step is missing the node is null, and
        // the key counts as absent: out keeps its value and nothing is reported.
        const toml::node* node = root_.at_path(path).node();
        if (!node) return;
        // value_exact converts nothing, so an integer has to be asked for separately. Without the
        // second try, scale = 1 would be refused although 1 lies within 0.5 to 1.
        std::optional<double> v = node->value_exact<double>();
        if (!v) {
            if (const std::optional<int64_t> i = node->value_exact<int64_t>()) v = static_cast<double>(*i);
        }
        // Both limits are inclusive. TOML can also write nan, which fails both comparisons and is
        // refused like a number out of range.
        if (v && *v >= min && *v <= max) {
            out = *v;
            return;
        }
        const std::string expected = "a number from " + format_number(min) + " to " + format_number(max);
        wrong(path, expected.c_str());
    }
    // A whole number of bytes from 1 to max.
    void byte_count(const char* path, size_t& out, size_t max) {
        const toml::node* node = root_.at_path(path).node();
        if (!node) return;
        const std::optional<int64_t> v = node->value_exact<int64_t>();
        // With v at least 1 the cast to uint64_t cannot change it, and a value no greater than max
        // fits size_t. For a max of 64 MiB, 67108864 is taken and 67108865 refused.
        if (v && *v >= 1 && static_cast<uint64_t>(*v) <= max) {
            out = static_cast<size_t>(*v);
            return;
        }
        const std::string expected = "a whole number of bytes from 1 to " + std::to_string(max);
        wrong(path, expected.c_str());
    }

    // [[ads.placements]]: index, kinds, name. An entry without an index, or with a field of
    // the wrong type or an unknown kind, is named in an error line and left out.
    void placements(const char* path, std::vector<AdPlacementConfig>& out) {
        if (root_.at_path(path).node()) out.clear();  // a list given replaces the one before
        each_entry(path, [&](const toml::table& entry, const std::string& where) -> bool {
            AdPlacementConfig placement;
            // The index is required because placement() finds entries by it. Every early return
            // here comes before the push_back, so a faulty entry leaves nothing in out.
            if (!entry_int(entry, where, "index", placement.index, true)) return false;
            const toml::node* kinds = entry.get("kinds");
            // Absent kinds and kinds that are not an array both end as a null list and get the
            // same error line. An empty array passes and gives a placement that serves nothing.
            const toml::array* list = kinds ? kinds->as_array() : nullptr;
            if (!list) return wrong_entry(where + ".kinds", kKindList);
            for (const toml::node& kind : *list) {
                const std::optional<std::string> name = kind.value_exact<std::string>();
                // An element that is not a text gives no name and therefore no kind. One such
                // element drops the whole entry, whatever good kinds came before it.
                const std::optional<AdKind> parsed = name ? ad_kind(*name) : std::nullopt;
                if (!parsed) return wrong_entry(where + ".kinds", kKindList);
                placement.kinds.push_back(*parsed);
            }
            if (!entry_text(entry, where, "name", placement.name)) return false;
            // The first entry kept with an index wins. Only kept entries count: if one with index
            // 3 was left out for its kinds, a later one with index 3 is still taken.
            for (const AdPlacementConfig& earlier : out)
                if (earlier.index == placement.index) return wrong_entry(where + ".index", "an index no earlier placement has");
            out.push_back(std::move(placement));
            return true;
        });
    }

    // [[ads.banner_views]]: name, position, width, height.
    void banner_views(const char* path, std::vector<BannerViewConfig>& out) {
        if (root_.at_path(path).node()) out.clear();  // a list given replaces the one before
        each_entry(path, [&](const toml::table& entry, const std::string& where) -> bool {
            BannerViewConfig view;
            // The position may be left out: entry_text then leaves this starting value, which
            // passes the check below like a written one.
            std::string position = "bottom";
            if (!entry_text(entry, where, "name", view.name, true)) return false;
            if (!entry_text(entry, where, "position", position)) return false;
            if (position != "top" && position != "bottom") return wrong_entry(where + ".position", "\"top\" or \"bottom\"");
            view.position = position == "top" ? BannerPosition::Top : BannerPosition::Bottom;
            if (!entry_int(entry, where, "width", view.width) || !entry_int(entry, where, "height", view.height)) return false;
            // Width 0 is allowed because it means the whole screen, while a height of 0 would show
            // nothing. An entry with just a name passes with width 0 and height 50.
            if (view.width < 0 || view.height <= 0) return wrong_entry(where, "a view of width 0 or more and height above 0");
            for (const BannerViewConfig& earlier : out)
                if (earlier.name == view.name) return wrong_entry(where + ".name", "a name no earlier view has");
            out.push_back(std::move(view));
            return true;
        });
    }

private:
    static constexpr const char* kKindList = "a list of \"banner\", \"interstitial\", \"rewarded\", \"native\", \"icon\"";

    // The inverse of ad_kind_name, found by trying each kind's own name, so the spelling is kept
    // in one place. The match is exact: "Banner" is unknown. A kind added to AdKind must be added
    // to this list too before a file can name it.
    static std::optional<AdKind> ad_kind(const std::string& name) {
        for (AdKind kind : {AdKind::Banner, AdKind::Interstitial, AdKind::RewardedVideo, AdKind::Native, AdKind::Icon})
            if (name == ad_kind_name(kind)) return kind;
        return std::nullopt;
    }

    // Calls read for every table of the array of tables at path, with its place for errors;
    // read keeps the entry (true) or names what is wrong with it and leaves it out (false).
    template <class Read>
    void each_entry(const char* path, Read read) {
        const toml::node* node = root_.at_path(path).node();
        if (!node) return;
        const toml::array* entries = node->as_array();
        if (!entries) return wrong(path, "a list of tables ([[...]])");
        // The place counts from 0 and includes entries left out, so the second table is
        // "ads.placements[1]" in an error line whatever became of the first.
        for (size_t i = 0; i < entries->size(); ++i) {
            const std::string where = std::string(path) + "[" + std::to_string(i) + "]";
            if (const toml::table* entry = entries->get(i)->as_table()) read(*entry, where);
            else wrong_entry(where, "a table");
        }
    }

    // An entry's integer or text into out; false (with an error line, the entry is left out)
    // if it has the wrong type, or is required and absent.
    bool entry_int(const toml::table& entry, const std::string& where, const char* key, int& out, bool required = false) {
        const toml::node* node = entry.get(key);
        // An optional key that is absent succeeds and leaves out untouched, so the caller's
        // starting value is the default.
        if (!node) return required ? wrong_entry(where + "." + key, "an integer") : true;
        const std::optional<int64_t> v = node->value_exact<int64_t>();
        // TOML integers have 64 bits. The range is checked before narrowing, so 4294967297 is
        // refused instead of turning into 1.
        if (!v || *v < INT32_MIN || *v > INT32_MAX) return wrong_entry(where + "." + key, "an integer");
        out = static_cast<int>(*v);
        return true;
    }
    // Works as entry_int does, for a text. An empty text is accepted even where the key is
    // required.
    bool entry_text(const toml::table& entry, const std::string& where, const char* key, std::string& out,
                    bool required = false) {
        const toml::node* node = entry.get(key);
        if (!node) return required ? wrong_entry(where + "." + key, "a text") : true;
        const std::optional<std::string> v = node->value_exact<std::string>();
        if (!v) return wrong_entry(where + "." + key, "a text");
        out = *v;
        return true;
    }
    // Returns false in every case, so a caller can report the entry and drop it in one return
    // statement.
    bool wrong_entry(const std::string& where, const char* expected) {
        report(log_, "config: " + source_ + ": " + where + " must be " + expected + "; leaving the entry out");
        return false;
    }

    // The type must match exactly, with no conversion: 1 is not taken for true, nor a number for a
    // text.
    template <class T>
    void read(const char* path, T& out, const char* expected) {
        const toml::node* node = root_.at_path(path).node();
        if (!node) return;  // absent keys keep their defaults silently
        if (auto v = node->value_exact<T>()) out = *v;
        else wrong(path, expected);
    }

    void wrong(const char* path, const char* expected) {
        report(log_, "config: " + source_ + ": " + path + " must be " + expected + "; keeping its default");
    }

    // The table and the source name are held by reference and must outlive the reader; parse()
    // uses it within a single call.
    const toml::table& root_;
    const std::string& source_;
    DeveloperLog* log_;
};

// The settings of root over those of config: a key left out keeps what config had.
GameConfig parse(const toml::table& root, const std::string& source, DeveloperLog* log, GameConfig config = {}) {
    // config came in by value, so the reader changes a copy. That lets the two-file load pass
    // config_ in and assign the result back to it.
    Reader r(root, source, log);
    r.text("links.store_page", config.store_page_link);
    r.text("links.more_apps", config.more_apps_link);
    r.text("links.privacy_policy", config.privacy_policy_link);
    r.text("passphrases.privacy", config.privacy_passphrase);
    r.text("passphrases.remote_config", config.config_passphrase);
    r.flag("analytics.available", config.analytics_available);
    r.text("assets.folder_id", config.asset_folder_id);
    // The default, 0, lies outside this range: it stays in force when the key is left out, but a
    // file cannot write it.
    r.number("render.scale", config.render_scale, 0.5, 1.0);
    r.text("promotion.document", config.promotion.document);
    r.number("promotion.timeout_seconds", config.promotion.timeout_seconds, 0.1, 300.0);
    r.byte_count("promotion.max_document_bytes", config.promotion.max_document_bytes, kMaxDownloadBytes);
    r.byte_count("promotion.max_picture_bytes", config.promotion.max_picture_bytes, kMaxDownloadBytes);
    r.byte_count("promotion.cache_bytes", config.promotion.cache_bytes, kMaxCacheBytes);
    r.flag("promotion.allow_local_addresses", config.promotion.allow_local_addresses);
    r.text("ads.app_key", config.ads.app_key);
    r.text("ads.rate_us_link", config.ads.rate_us_link);
    r.text("ads.more_apps_link", config.ads.more_apps_link);
    r.flag("ads.hide_ads", config.ads.hide_ads);
    r.number("ads.interstitial_min_interval_seconds", config.ads.interstitial_min_interval_seconds, 0.0, 86400.0);
    // Lists are not merged entry by entry. A player's file with one placement replaces all the
    // shipped ones; a file without the key keeps them.
    r.placements("ads.placements", config.ads.placements);
    r.banner_views("ads.banner_views", config.ads.banner_views);
    return config;
}
}  // namespace

// The reader matches kinds in the file against these words, so changing one changes what a file
// must write. "?" is reached just for a value outside the enumeration.
const char* ad_kind_name(AdKind kind) {
    switch (kind) {
        case AdKind::Banner: return "banner";
        case AdKind::Interstitial: return "interstitial";
        case AdKind::RewardedVideo: return "rewarded";
        case AdKind::Native: return "native";
        case AdKind::Icon: return "icon";
    }
    return "?";
}

bool AdPlacementConfig::serves(AdKind kind) const {
    for (AdKind k : kinds)
        if (k == kind) return true;
    return false;
}

// The pointer leads into the placements vector, so it must not be kept across a load, set or reset
// of the configuration that holds it.
const AdPlacementConfig* AdServiceConfig::placement(int index) const {
    for (const AdPlacementConfig& p : placements)
        if (p.index == index) return &p;
    return nullptr;
}

// Names read from a file are unique; in a configuration built by hand, the first match wins. The
// pointer lasts as long as the one placement() gives.
const BannerViewConfig* AdServiceConfig::banner_view(const std::string& name) const {
    for (const BannerViewConfig& v : banner_views)
        if (v.name == name) return &v;
    return nullptr;
}

// Goes through reset() so that pass phrases from the environment are in force before any file is
// loaded.
Configuration::Configuration() { reset(); }

namespace {
// The table of a TOML text; none, with one error line ending in fallback, if it is malformed.
std::optional<toml::table> parse_table(const std::string& text, const std::string& source, DeveloperLog* log,
                                       const char* fallback) {
    try {
        return toml::parse(text, source);
    } catch (const toml::parse_error& e) {
        // The position where the faulty part begins, so the line starts like "config:
        // name.toml:12:5:".
        const auto& where = e.source().begin;
        std::ostringstream line;
        line << "config: " << source << ":" << where.line << ":" << where.column << ": " << e.description()
             << "; " << fallback;
        report(log, line.str());
        return std::nullopt;
    }
}

// None means the file could not be opened. An empty file gives an empty text, which is valid TOML
// without keys and so counts as read.
std::optional<std::string> read_text(const std::string& path) {
    std::error_code ignored;
    std::ifstream in;
    // A folder can be opened as a stream on some systems and would then pass for an empty file.
    // The error_code overload keeps a failed lookup from throwing.
    if (std::filesystem::is_regular_file(path, ignored)) in.open(path, std::ios::binary);
    if (!in.is_open()) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
}  // namespace

bool Configuration::load_text(const std::string& text, const std::string& source, DeveloperLog* log) {
    const std::optional<toml::table> root = parse_table(text, source, log, "using the defaults");
    // Malformed text also replaces the configuration: settings loaded earlier give way to the
    // defaults.
    GameConfig config = root ? parse(*root, source, log) : GameConfig{};
    apply_environment(config);
    config_ = config;
    return root.has_value();
}

bool Configuration::load(const std::string& path, DeveloperLog* log) {
    const std::optional<std::string> text = read_text(path);
    if (!text) {
        report(log, "config: cannot read " + path + "; using the defaults");
        reset();
        return false;
    }
    return load_text(*text, path, log);
}

bool Configuration::load(const std::string& path, const std::string& player_path, DeveloperLog* log) {
    // Leaves the shipped settings in config_, or the defaults if that failed, and the player's
    // file is read over either. The result tells of the shipped file alone, whatever happens to
    // the player's.
    const bool shipped = load(path, log);
    std::error_code ec;
    if (player_path.empty() || !std::filesystem::exists(player_path, ec)) return shipped;
    const std::optional<std::string> text = read_text(player_path);
    if (!text) {
        report(log, "config: cannot read " + player_path + "; using the shipped settings alone");
        return shipped;
    }
    const std::optional<toml::table> root =
        parse_table(*text, player_path, log, "using the shipped settings alone");
    if (!root) return shipped;
    // Starts from the settings in force. With 0.9 shipped as render.scale, a player's 0.7 wins,
    // while 2.0 is refused and 0.9 stays.
    config_ = parse(*root, player_path, log, config_);
    // Needed a second time, since the player's file may hold pass phrases too and parse() has just
    // put them in.
    apply_environment(config_);
    return shipped;
}

void Configuration::reset() {
    config_ = GameConfig{};
    apply_environment(config_);
}

namespace Config {
namespace {
// Looked up on each call and not cached, so the answer follows whichever engine is current.
Configuration& current() { return Engine::current().service<Configuration>(); }
}  // namespace

const GameConfig& get() { return current().get(); }
bool load_text(const std::string& text, const std::string& source, DeveloperLog* log) {
    return current().load_text(text, source, log);
}
bool load(const std::string& path, DeveloperLog* log) { return current().load(path, log); }
std::string default_path(const std::string& assets_dir) { return assets_dir + "/shiftbot.toml"; }
// Taken as given: the environment's pass phrases are not laid over it, as they are after a load or
// reset.
void set(const GameConfig& config) { current().set(config); }
void reset() { current().reset(); }
}  // namespace Config
