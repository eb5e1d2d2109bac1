/*
 * Draws the settings as one scrolling area of headed sections, writing most choices straight into
 * AppSettings or Global as they change. Changes that need more than the stored value (fullscreen,
 * frame limit, theme, font, autosave) call the matching hook; a resolution is set on the window,
 * and the backup section is drawn by a hook. The font size is held in fontSizeEdit until Apply is
 * pressed. OK, or Enter when no text field or shortcut capture is active, saves the settings and
 * closes the dialog.
 */
#include "app/shell/DialogSettings.hpp"

#include "env/AppSettings.hpp"
#include "app/kit/ToolTip.hpp"

#include "env/Global.hpp"
#include "platform/InputEvent.hpp"
#include "env/LL.hpp"
#include "env/ShortcutEditor.hpp"
#include "env/Themes.hpp"

#include <SFML/Graphics/Shader.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/VideoMode.hpp>
#include <SFML/Window/Window.hpp>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

namespace rux {

namespace {

// A localized heading with a gap above it and a rule below it.
void Heading(const char* key) {
    ImGui::Spacing();
    ImGui::TextUnformatted(LL::get().lookup(key).c_str());
    ImGui::Separator();
}

// Returns true only on the frame the box is toggled; the tooltip belongs to the checkbox.
bool Check(const char* key, bool& value, const char* tooltip = nullptr) {
    const bool changed = ImGui::Checkbox(LL::get().lookup(key).c_str(), &value);
    if (tooltip)
        ToolTip(LL::get().lookup(tooltip).c_str());
    return changed;
}

// The desktop's fullscreen sizes of at least 800 x 600, each once, in the platform's order.
std::vector<sf::Vector2u> Resolutions() {
    std::vector<sf::Vector2u> sizes;
    for (const sf::VideoMode& mode : sf::VideoMode::getFullscreenModes()) {
        const sf::Vector2u size(mode.width, mode.height);
        // The linear search keeps one entry per size, so modes that differ only in other ways
        // collapse to one.
        if (size.x >= 800 && size.y >= 600 && std::find(sizes.begin(), sizes.end(), size) == sizes.end())
            sizes.push_back(size);
    }
    return sizes;
}

} // namespace

SettingsDialog::SettingsDialog(AppSettings& settings, sf::Window& window, const std::vector<ProjectEntry>& projects,
                               SettingsHooks hooks)
    : Dialog(Settings), settings(settings), window(window), projects(projects), hooks(std::move(hooks)),
      fontSizeEdit(settings.fontSize) {}

void SettingsDialog::draw() {
    const float scale = settings.menuScale;
    ImGui::BeginChild("##SettingsArea", {0, -30 * scale}, false);

    Heading("Graphics");
    // Built like the combo's labels, e.g. "1920x1080", so the current size is found by comparing
    // strings.
    const std::string current = std::to_string(settings.resX) + "x" + std::to_string(settings.resY);
    if (ImGui::BeginCombo(LL::get().lookup("Resolution").c_str(), current.c_str())) {
        // The modes are queried again on every frame the combo is open.
        for (const sf::Vector2u& size : Resolutions()) {
            const std::string label = std::to_string(size.x) + "x" + std::to_string(size.y);
            if (ImGui::Selectable(label.c_str(), label == current))
                window.setSize(size);  // the resize event stores it and rescales the panels
        }
        ImGui::EndCombo();
    }
    if (Check("Fullscreen window", settings.fullscreen))
        hooks.fullscreenChanged();
    if (Check("Vertical sync", settings.verticalSync, "ruxTooltip12"))
        hooks.frameLimitChanged();
    // Max FPS cannot be edited while vertical sync is on.
    ImGui::BeginDisabled(settings.verticalSync);
    ImGui::InputInt(LL::get().lookup("Max FPS").c_str(), &settings.maxFPS);
    // Clamped and applied only when editing ends: typing 3 gives 5, typing 5000 gives 1000.
    if (ImGui::IsItemDeactivatedAfterEdit()) {
        settings.maxFPS = std::clamp(settings.maxFPS, 5, 1000);
        hooks.frameLimitChanged();
    }
    ImGui::EndDisabled();
    ToolTip(LL::get().lookup("ruxTooltip13").c_str());
    // Labels and values are paired by index; a stored value not among them is still previewed as
    // "x" and its number, with no entry marked.
    static const char* levels[] = {"x0", "x1", "x2", "x4", "x8"};
    static const std::uint8_t levelValues[] = {0, 1, 2, 4, 8};
    const std::string aa = "x" + std::to_string(settings.antialiasing);
    if (ImGui::BeginCombo(LL::get().lookup("Antialiasing").c_str(), aa.c_str())) {
        for (int i = 0; i < 5; ++i)
            if (ImGui::Selectable(levels[i], settings.antialiasing == levelValues[i]))
                settings.antialiasing = levelValues[i];
        ImGui::EndCombo();
    }
    ToolTip(LL::get().lookup("ruxTooltip14").c_str());

    Heading("Visual");
    if (ThemeCombo())
        hooks.themeChanged();
    // The slider edits a local copy, clamped to 12 to 24, which takes effect only on Apply.
    ImGui::SliderInt(LL::get().lookup("Font size").c_str(), &fontSizeEdit, 12, 24, "%d", ImGuiSliderFlags_AlwaysClamp);
    ImGui::SameLine();
    if (ImGui::Button(LL::get().lookup("Apply").c_str())) {
        // The menu scale follows the font size: 16 gives 1.0, 12 gives 0.75, 24 gives 1.5.
        settings.menuScale = static_cast<float>(fontSizeEdit) / 16.f;
        settings.fontSize = fontSizeEdit;
        hooks.fontChanged();
    }
    Check("Show frame times", settings.showDebugRefresh);
    if (ImGui::BeginCombo(LL::get().lookup("Language").c_str(),
                          c_languageNames[std::min<std::size_t>(settings.language, 1)].c_str())) {
        for (int i = 0; i < static_cast<int>(c_languageNames.size()); ++i)
            if (ImGui::Selectable(c_languageNames[static_cast<std::size_t>(i)].c_str(), settings.language == i)) {
                settings.language = i;
                // The language table switches at once, so later lookups in this same frame use the
                // new language.
                LL::get().language = static_cast<std::uint8_t>(i);
            }
        ImGui::EndCombo();
    }

    Heading("Editor");
    // These options are edited in place on Global, not on AppSettings.
    Global& global = Global::Get();
    Check("Show file images on start", settings.alwaysShowImages);
    Check("Auto update shaders", global.autoUpdateShaders, "ruxTooltip15");
    // The option to skip error messages only counts while shaders update on their own.
    ImGui::BeginDisabled(!global.autoUpdateShaders);
    Check("Don't print errors when auto updating", global.doNotPrintErrors);
    ImGui::EndDisabled();
    Check("Allow multiple tabs open", global.allowMultipleTabs, "ruxTooltip16");
    Check("Freeze when out of focus", settings.outOfFocus, "ruxTooltip17");
    Check("Draw grid before scene", settings.drawGridFirst);
    Check("Override max zoom", settings.overrideMaxZoom, "ruxTooltip18");
    Check("Auto update textures", global.autoUpdateTextures, "ruxTooltip19");
    Check("Auto apply shader uniforms", global.autoApplyUniforms);
    // A change to the checkbox or the interval gives a single hook call.
    bool autosaveChanged = Check("Autosave level", settings.autoSave, "ruxTooltip20");
    ImGui::BeginDisabled(!settings.autoSave);
    autosaveChanged |= ImGui::DragInt("##AutosaveInterval", &settings.autoSaveInterval, 0.1f, 1, 10, "%d min",
                                      ImGuiSliderFlags_AlwaysClamp);
    ImGui::EndDisabled();
    if (autosaveChanged)
        hooks.autosaveChanged();
    // The format is the localized label followed by " %d s"; 0 to 3600 seconds.
    ImGui::DragInt("##RecoveryInterval", &settings.recoveryInterval, 0.5f, 0, 3600,
                   (LL::get().lookup("Recovery image every") + " %d s").c_str(), ImGuiSliderFlags_AlwaysClamp);
    ToolTip(LL::get().lookup("recoveryTooltip").c_str());
    // The fixed level to open is greyed out while opening the last level is chosen.
    ImGui::BeginDisabled(settings.autoOpenLast);
    if (ImGui::BeginCombo(LL::get().lookup("Auto open level").c_str(), settings.autoOpenLevel.c_str())) {
        for (const ProjectEntry& entry : projects) {
            const std::string project = entry.folder.string();
            if (ImGui::Selectable(project.c_str(), project == settings.autoOpenLevel))
                settings.autoOpenLevel = project;
        }
        ImGui::EndCombo();
    }
    ImGui::SameLine();
    if (ImGui::Button(LL::get().lookup("Clear").c_str()))
        settings.autoOpenLevel.clear();
    ImGui::EndDisabled();
    Check("Auto open last level", settings.autoOpenLast);
    ImGui::DragInt(LL::get().lookup("Script time limit").c_str(), &settings.scriptTimeLimit, 0.2f, 1, 600, "%d s",
                   ImGuiSliderFlags_AlwaysClamp);
    ToolTip(LL::get().lookup("scriptTimeTooltip").c_str());
    ImGui::DragInt(LL::get().lookup("History memory limit").c_str(), &settings.historyMemoryMB, 1.f, 16, 65536,
                   "%d MB", ImGuiSliderFlags_AlwaysClamp);
    Check("Enable touchpad support", settings.touchPadSupport);
    // Bytes become 0 to 1 floats for the editor and are truncated back: 0.5 gives 127; alpha is
    // always 255.
    float colour[3] = {settings.bgColor.r / 255.f, settings.bgColor.g / 255.f, settings.bgColor.b / 255.f};
    if (ImGui::ColorEdit3(LL::get().lookup("Background color").c_str(), colour))
        settings.bgColor = sf::Color(static_cast<sf::Uint8>(colour[0] * 255.f), static_cast<sf::Uint8>(colour[1] * 255.f),
                                     static_cast<sf::Uint8>(colour[2] * 255.f), 255);

    Heading("Network");
    ImGui::InputText(LL::get().lookup("Target HTTP server").c_str(), &settings.targetHTTPServer);
    ToolTip(LL::get().lookup("ruxTooltip21").c_str());
    ImGui::InputText(LL::get().lookup("Update path").c_str(), &settings.targetHTTPPath);
    Check("Check for updates on startup", settings.checkUpdatesOnStart);

    Heading("Backup");
    hooks.backupSection(input());

    Heading("Animations");
    // Grid animation can only be switched when shaders are available.
    ImGui::BeginDisabled(!sf::Shader::isAvailable());
    Check("Animate grid", settings.animateGrid);
    ImGui::EndDisabled();
    Check("Animate zoom", settings.animateZoom);

    Heading("Shortcuts");
    // The capture index is passed by reference; a negative value means no shortcut is being
    // captured.
    ShortcutRows(scale, shortcutCapturing, input());
    ImGui::EndChild();

    // Enter is ignored while typing or capturing a shortcut, so Enter can itself be bound to a
    // shortcut.
    const bool enter = input().keyPressed[sf::Keyboard::Enter] && !input().textInputActive &&
                       shortcutCapturing < 0;
    if (ImGui::Button(LL::get().lookup("OK").c_str(), {-1, 0}) || enter) {
        // Any capture in progress is dropped before the settings are saved.
        shortcutCapturing = -1;
        settings.Save();
        close();
    }
}

} // namespace rux
