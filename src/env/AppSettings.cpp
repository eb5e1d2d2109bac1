#include "env/AppSettings.hpp"
#include "level/AtomicFile.hpp"

#include "env/Global.hpp"
#include "env/LL.hpp"
#include "env/Shortcuts.hpp"
#include "level/JSON.hpp"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <fstream>
#include <limits>
#include <system_error>
#include <type_traits>

namespace rux {
namespace {

// The number readers take leading white space, a sign and digits up to the first other
// byte, like the standard conversions, but report a bad or out-of-range text instead of
// throwing, so one broken value never costs the others.
const char* skipSpace(const char* p) {
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    return p;
}

bool parseSigned(const std::string& text, long long& out) {
    const char* p = skipSpace(text.c_str());
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if (*p < '0' || *p > '9')
        return false;
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > 1LL << 31)
            return false;
    }
    value = negative ? -value : value;
    if (value < INT_MIN || value > INT_MAX)
        return false;
    out = value;
    return true;
}

bool parseUnsigned(const std::string& text, std::uint64_t& out) {
    const char* p = skipSpace(text.c_str());
    if (*p == '+')
        ++p;
    if (*p < '0' || *p > '9')
        return false;
    std::uint64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const unsigned digit = unsigned(*p - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    out = value;
    return true;
}

bool parseFloat(const std::string& text, float& out) {
    const char* p = skipSpace(text.c_str());
    if (*p == '+')
        ++p;
    float value = 0;
    const auto [end, ec] = std::from_chars(p, text.c_str() + text.size(), value);
    if (ec != std::errc() || end == p || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

std::string layoutKey(int layout, int window) {
    return "layout" + std::to_string(layout) + AppSettings::c_windowFlagKeys[window];
}

std::string shortcutKey(std::size_t action) { return "shortcut_" + std::to_string(action); }

// The range a file may set a signed setting to.
struct Range {
    long long low, high;
};

// Every stored setting once, in the file's order: its key, its field and, for signed numbers,
// the range a file may set. Save and Load walk the same table, so no key is written that is not
// read. `S` and `G` are AppSettings and Global, const when saving.
template <class S, class G, class Visit> void EachSetting(S& s, G& global, Visit&& visit) {
    visit("resX", s.resX);
    visit("resY", s.resY);
    visit("fullscreen", s.fullscreen);
    visit("menuScale", s.menuScale);
    visit("alwaysShowImages", s.alwaysShowImages);
    visit("verticalSync", s.verticalSync);
    visit("outOfFocus", s.outOfFocus);
    visit("bgColorR", s.bgColor.r);
    visit("bgColorG", s.bgColor.g);
    visit("bgColorB", s.bgColor.b);
    visit("antialiasing", s.antialiasing);
    visit("checkUpdatesOnStart", s.checkUpdatesOnStart);
    visit("enableBackups", s.enableBackups);
    visit("drawGridFirst", s.drawGridFirst);
    visit("overrideMaxZoom", s.overrideMaxZoom);
    visit("maxFPS", s.maxFPS, Range{5, 1000});
    visit("showDebugRefresh", s.showDebugRefresh);
    visit("autoSave", s.autoSave);
    visit("autoSaveInterval", s.autoSaveInterval, Range{1, 10});
    visit("recoveryInterval", s.recoveryInterval, Range{0, 3600});
    visit("language", s.language, Range{0, static_cast<long long>(c_languageNames.size()) - 1});
    visit("autoOpenLevel", s.autoOpenLevel);
    visit("autoOpenLast", s.autoOpenLast);
    visit("touchPadSupport", s.touchPadSupport);
    visit("animateGrid", s.animateGrid);
    visit("animateZoom", s.animateZoom);
    visit("targetHTTPServer", s.targetHTTPServer);
    visit("targetHTTPPath", s.targetHTTPPath);
    visit("layoutMode", s.layout, Range{0, 2});
    visit("scriptTimeLimit", s.scriptTimeLimit, Range{1, 600});
    visit("historyMemoryMB", s.historyMemoryMB, Range{16, 65536});

    visit("theme", global.theme, Range{0, 3});
    visit("autoUpdateShaders", global.autoUpdateShaders);
    visit("doNotPrintErrors", global.doNotPrintErrors);
    visit("allowMultipleTabs", global.allowMultipleTabs);
    visit("autoUpdateTextures", global.autoUpdateTextures);
    visit("autoApplyUniforms", global.autoApplyUniforms);

    for (int k = 0; k < 3; ++k)
        for (int w = 0; w < AppSettings::WindowCount; ++w)
            visit(layoutKey(k, w), s.windowFlags[k][w]);
}

class Writer {
public:
    explicit Writer(JSON& doc) : doc(doc) {}

    void operator()(const std::string& key, const std::string& field) const { doc.setValueStr(key, field); }
    // Six decimals, whatever the locale.
    void operator()(const std::string& key, float field) const {
        char text[64];
        const auto written = std::to_chars(text, text + sizeof text, field, std::chars_format::fixed, 6);
        doc.setValueStr(key, std::string(text, written.ptr));
    }
    template <class T> void operator()(const std::string& key, T field, Range = {}) const { doc.setValue(key, field); }

private:
    JSON& doc;
};

class Reader {
public:
    explicit Reader(const JSON& doc) : doc(doc) {}

    void boolean(const char* key, bool& field) const {
        long long value;
        if (auto text = doc.find(key); text && parseSigned(*text, value))
            field = value != 0;
    }
    // Signed fields: clamped into [low, high] before they are narrowed.
    template <class T> void signedValue(const char* key, T& field, long long low, long long high) const {
        long long value;
        if (auto text = doc.find(key); text && parseSigned(*text, value))
            field = static_cast<T>(std::clamp(value, low, high));
    }
    // Unsigned fields keep the low bits of the number, as wide as the field.
    template <class T> void unsignedValue(const char* key, T& field) const {
        std::uint64_t value;
        if (auto text = doc.find(key); text && parseUnsigned(*text, value))
            field = static_cast<T>(value);
    }
    void real(const char* key, float& field) const {
        if (auto text = doc.find(key))
            parseFloat(*text, field);
    }
    void text(const char* key, std::string& field) const {
        if (auto text = doc.find(key))
            field = *text;
    }

    // The table's visits: the kind of field chooses the reading.
    void operator()(const std::string& key, bool& field) const { boolean(key.c_str(), field); }
    void operator()(const std::string& key, float& field) const { real(key.c_str(), field); }
    void operator()(const std::string& key, std::string& field) const { text(key.c_str(), field); }
    template <class T> void operator()(const std::string& key, T& field) const {
        static_assert(std::is_unsigned_v<T>, "a signed setting needs its range");
        unsignedValue(key.c_str(), field);
    }
    template <class T> void operator()(const std::string& key, T& field, Range range) const {
        signedValue(key.c_str(), field, range.low, range.high);
    }

private:
    const JSON& doc;
};

} // namespace

void AppSettings::SetWindowFlagDefaults() {
    for (auto& flags : windowFlags)
        flags = {true, true, true, true, false, false};
}

bool AppSettings::Save(const std::filesystem::path& file) const {
    JSON doc;
    EachSetting(*this, Global::Get(), Writer(doc));
    const Shortcuts& shortcuts = Shortcuts::get();
    for (std::size_t i = 0; i < Shortcuts::c_count; ++i)
        doc.setValue(shortcutKey(i),
                     static_cast<unsigned int>(shortcuts.code(static_cast<ActionShortcut>(i))));

    std::string text;
    doc.saveToMemory(text);

    return WriteFileAtomically(file, text);
}

void AppSettings::Load(const std::filesystem::path& file) {
    JSON doc;
    if (!doc.loadFromFile(file))
        return;
    const Reader read(doc);
    Global& global = Global::Get();
    EachSetting(*this, global, read);
    // A path without its leading slash is still meant from the server's root.
    if (targetHTTPPath.empty() || targetHTTPPath[0] != '/')
        targetHTTPPath.insert(0, "/");

    Shortcuts& shortcuts = Shortcuts::get();
    for (std::size_t i = 0; i < Shortcuts::c_count; ++i) {
        std::uint32_t code = 0xFFFFFFFF;
        read.unsignedValue(shortcutKey(i).c_str(), code);
        // All ones means "unchanged"; setCode refuses keys outside the key range.
        if (code != 0xFFFFFFFF)
            shortcuts.setCode(static_cast<ActionShortcut>(i), code);
    }

    // Values a hand-edited or older file may hold out of range.
    resX = std::max<std::uint32_t>(resX, 800);
    resY = std::max<std::uint32_t>(resY, 600);
    if (!(menuScale >= 0.75f))
        menuScale = 0.75f;
    menuScale = std::min(menuScale, 1.5f);
    fontSize = static_cast<int>(16 * menuScale);
    if (antialiasing != 0 && antialiasing != 1 && antialiasing != 2 && antialiasing != 4 && antialiasing != 8)
        antialiasing = 0;
    maxFPS = std::clamp(maxFPS, 5, 1000);
    autoSaveInterval = std::clamp(autoSaveInterval, 1, 10);
    scriptTimeLimit = std::clamp(scriptTimeLimit, 1, 600);
    historyMemoryMB = std::clamp(historyMemoryMB, 16, 65536);
    recoveryInterval = std::clamp(recoveryInterval, 0, 3600);
    language = std::clamp(language, 0, 1);
    global.theme = std::clamp(global.theme, 0, 3);
    layout = std::min<std::uint8_t>(layout, 2);

    LL::get().language = static_cast<std::uint8_t>(language);
}

} // namespace rux
