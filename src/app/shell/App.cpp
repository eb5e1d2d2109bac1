/*
 * Runs one start of the editor, from loading its resources to its last frame. The constructor
 * queues the level-select dialog and fills the shortcut table. Start loads settings, the logo,
 * fonts, textures and layouts, creates the window and the ImGui context, then hands control to
 * app(), the frame loop. Each frame polls events and drops, keeps the heartbeat and crash
 * recovery, draws the panels, code editors, scene and dialogs, renders, then rests until the next
 * frame is due. When the window closes, Start saves settings and the layout in use and returns
 * whether the caller must build a fresh App for projectToOpen.
 */
#include "app/shell/App.hpp"
#include "app/shell/DialogLevelSelect.hpp"

#include "app/kit/DragDrop.hpp"
#include "app/kit/ErrorLogs.hpp"
#include "app/shell/Layout.hpp"
#include "app/kit/PathInput.hpp"
#include "app/shell/Startup.hpp"
#include "editor/Constants.hpp"
#include "editor/InternalResource.hpp"
#include "env/Global.hpp"
#include "platform/InputEvent.hpp"
#include "env/LL.hpp"
#include "env/Shortcuts.hpp"
#include "env/Themes.hpp"
#include "env/UserDirs.hpp"
#include "platform/Platform.hpp"
#include "script/LuaScript.hpp"

#include <imgui.h>

#include <SFML/System/Err.hpp>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace fs = std::filesystem;

namespace rux {

// The queued LevelSelect dialog is what the first frame shows, and FillShortcuts fills the table
// that RunShortcuts reads every frame.
App::App() {
    LL::get().load(InternalResource::getResource(105));
    settings.targetHTTPServer = UpdateAvailable::Decode(UpdateAvailable::c_serverHost);
    Queue(LevelSelect);
    FillShortcuts();
}

// The scene pointer scripts reach is cleared before the scene member goes. Removing the heartbeat
// file ignores errors through `ec`. ImGui is torn down here only if a context still exists: a
// normal run of Start has already destroyed it, and a Start that failed on the logo never created
// one.
App::~App() {
    LuaScript::ClearScene(&scene);
    std::error_code ec;
    fs::remove(ActiveUserDirs().heartbeatFile(), ec);
    if (ImGui::GetCurrentContext()) {
        platform::Shutdown();
        ImGui::DestroyContext();
    }
}

bool App::Start(const fs::path& project, bool fromCommandLine, sf::Clock& clock, int restarts) {
    restartCount = restarts;
    // Cleared so that only a handover or a pick during this run sets it again.
    projectToOpen.clear();
    startPath = project;
    // An empty path leaves startProject as it was.
    if (!project.empty())
        startProject = ResolveProjectPath(project);
    openedFromCommandLine = fromCommandLine;
    startClock = &clock;
    ErrorLogs::Install();
    // Scripts reach this run's scene; a restart builds a new one and publishes it again.
    LuaScript::GetScene(&scene);

    settings.SetWindowFlagDefaults();
    settings.Load();
    if (settings.autoSave)
        autosaveRemaining = sf::seconds(settings.autoSaveInterval * 60.f);

    sf::Image logo;
    const std::string logoBytes = InternalResource::getResource(107);
    // The logo is required. An empty resource or a failed decode ends the start before any window
    // or ImGui context exists, and Start returns false.
    if (logoBytes.empty() || !logo.loadFromMemory(logoBytes.data(), logoBytes.size())) {
        sf::err() << "Cannot start: the logo " << InternalResource::getFile(107).string() << " is missing or unreadable."
                  << std::endl;
        return false;
    }
    logoTexture.loadFromImage(logo);
    logoTexture.setSmooth(true);
    // The icon is a 512 by 512 transparent canvas with the logo centred on it. A 256-wide logo
    // goes in at x = (512 - 256) / 2 = 128, and one wider than 512 gets offset 0. The empty source
    // rect copies the whole logo.
    iconImage.create(512, 512, sf::Color::Transparent);
    iconImage.copy(logo, (512 - std::min(512u, logo.getSize().x)) / 2, (512 - std::min(512u, logo.getSize().y)) / 2,
                   {0, 0, 0, 0}, true);

    // Each layout file is written only when it is absent, so layouts the user has saved are never
    // overwritten at start.
    if (!fs::exists(LayoutFile(0)))
        WriteFileAtomically(LayoutFile(0), InternalResource::getResource(108));
    // The code layout gives the main view and its code editors most of the window.
    if (!fs::exists(LayoutFile(1)))
        WriteFileAtomically(LayoutFile(1), InternalResource::getResource(112));

    // The window is shown black at once, before the textures, fonts and ImGui are ready.
    RecreateAppWindow();
    window.clear(sf::Color::Black);
    window.display();

    const std::string setupBytes = InternalResource::getResource(102);
    if (setupBytes.empty() || !setupTexture.loadFromMemory(setupBytes.data(), setupBytes.size()))
        setupTexture.create(3, 3);
    setupTexture.setSmooth(true);
    GenerateTextures();

    ImGui::CreateContext();
    platform::Init(window, false);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // layouts are saved explicitly, one file per layout
    io.ConfigWindowsMoveFromTitleBarOnly = true;
    layoutInUse = settings.layout;
    LoadLayout(layoutInUse);

    // The size is truncated: a menu scale of 1.25 gives 20 px, and 1.1 gives 17.
    settings.fontSize = static_cast<int>(16.f * settings.menuScale);
    uiFontData = InternalResource::getResource(104);
    // The cursor is kept in a member because SFML requires a cursor to outlive its use by the
    // window.
    cursor = std::make_unique<sf::Cursor>();
    if (cursor->loadFromSystem(sf::Cursor::Arrow))
        window.setMouseCursor(*cursor);
    RebuildFont();
    fonts["default"].loadFromMemory(uiFontData.data(), uiFontData.size());
    {
        // Texts without a font of their own draw with the interface font. Its bytes must
        // outlive every level, so the process keeps one copy for good.
        static const std::string missingFontData = uiFontData;
        static sf::Font missingFont;
        // Static initialisation runs once per process, so an App built for a restart reuses the
        // font and bytes of the first start.
        static const bool loaded = missingFont.loadFromMemory(missingFontData.data(), missingFontData.size());
        if (loaded)
            Level::getMissingFont(&missingFont);
    }
    codeFontData = InternalResource::getResource(111);
    fonts["code"].loadFromMemory(codeFontData.data(), codeFontData.size());

    ApplyTheme(Global::Get().theme);
    ApplyStyleOverrides();
    scene.ApplyThemeColors();

    const std::string icons = InternalResource::getResource(103);
    textures["files"].loadFromMemory(icons.data(), icons.size());
    files.panel().SetIcons(&textures["files"]);
    const std::string tabIcons = InternalResource::getResource(109);
    // The tab icons are optional: when loading fails, properties.tabIcons is left untouched.
    if (textures["propIcons"].loadFromMemory(tabIcons.data(), tabIcons.size())) {
        textures["propIcons"].setSmooth(true);
        properties.tabIcons = &textures["propIcons"];
    }

    view.Start(textures["circle64"]);

    // The reply comes while the frame loop runs; start-up never waits for the server.
    if (settings.checkUpdatesOnStart)
        updates.CheckNow(false);

    std::error_code ec;
    // The folders are relative to the working directory, and failures are ignored through `ec`.
    for (const fs::path& dir : {fs::path("Projects"), fs::path("Backups"), ActiveUserDirs().thumbnails()})
        fs::create_directories(dir, ec);

    const bool restart = app();
    // The files panel's thread stops before the settings and layout are written.
    files.panel().StopThread();

    DragDrop::get().accepting = false;
    if (settings.autoOpenLast)
        settings.autoOpenLevel = openedFromCommandLine ? std::string() : projectPaths.folder.string();
    settings.Save();
    SaveLayout(layoutInUse);
    platform::Shutdown();
    ImGui::DestroyContext();
    return restart;
}

// Example: a 2560×720 size on a 1920×1080 desktop fits as 1920×720 at position (0, 180).
PanelRect PlaceWindow(sf::Vector2u size, sf::Vector2u desktop) {
    const sf::Vector2f fit(static_cast<float>(std::min(size.x, desktop.x)), static_cast<float>(std::min(size.y, desktop.y)));
    return {{std::floor((static_cast<float>(desktop.x) - fit.x) / 2.f), std::floor((static_cast<float>(desktop.y) - fit.y) / 2.f)},
            fit};
}

void App::RecreateAppWindow() {
    // The arguments are depth bits 0, stencil bits 0, the antialiasing level, and a requested
    // OpenGL 4.2 context.
    sf::ContextSettings request(0, 0, settings.antialiasing, 4, 2);
    const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
    const PanelRect place = PlaceWindow({settings.resX, settings.resY}, {desktop.width, desktop.height});
    const sf::VideoMode mode(static_cast<unsigned>(place.size.x), static_cast<unsigned>(place.size.y), 32);
    window.create(mode, c_AppName, settings.fullscreen ? sf::Style::Fullscreen : sf::Style::Default, request);
    // A fullscreen window covers the desktop, so only a windowed one is placed.
    if (!settings.fullscreen)
        window.setPosition({static_cast<int>(place.position.x), static_cast<int>(place.position.y)});
    // These are the settings the driver actually granted, which may differ from the request.
    contextSettings = window.getSettings();
    // The icon is set only once Start has built it, since its width stays 0 until then.
    if (iconImage.getSize().x)
        window.setIcon(iconImage.getSize().x, iconImage.getSize().y, iconImage.getPixelsPtr());
    ApplyFrameLimit();
}

sf::Image MakeCircleImage() {
    sf::Image image;
    image.create(64, 64, sf::Color::Transparent);
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 64; ++j) {
            // The Manhattan distance from (32, 32) draws a diamond. A distance under 27.83 is
            // white, under 30.48 black, and anything else stays transparent: (32, 5) has d = 27
            // and is white, (32, 4) has 28 and is black, (32, 1) has 31 and stays transparent.
            const float d = static_cast<float>(std::abs(i - 32) + std::abs(j - 32));
            if (d < 64 / 2.3f)
                image.setPixel(i, j, sf::Color::White);
            else if (d < 64 / 2.1f)
                image.setPixel(i, j, sf::Color::Black);
        }
    return image;
}

void App::GenerateTextures() {
    textures["circle64"].loadFromImage(MakeCircleImage());
    textures["circle64"].setSmooth(true);
}

void App::ApplyFrameLimit() {
    if (settings.verticalSync) {
        // Vertical sync and the frame limiter are exclusive: a limit of 0 turns SFML's limiter
        // off.
        window.setFramerateLimit(0);
        window.setVerticalSyncEnabled(true);
    } else {
        window.setVerticalSyncEnabled(false);
        window.setFramerateLimit(static_cast<unsigned>(settings.maxFPS));
    }
}

// Clearing drops the previous atlas fonts. The atlas does not own the bytes, so uiFontData must
// stay alive and unchanged while the font is in use. Without that data, ImGui's built-in font is
// used. The font texture is uploaded again afterwards.
void App::RebuildFont() {
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    if (!uiFontData.empty()) {
        ImFontConfig config;
        config.FontDataOwnedByAtlas = false;
        io.Fonts->AddFontFromMemoryTTF(uiFontData.data(), static_cast<int>(uiFontData.size()),
                                       static_cast<float>(settings.fontSize), &config);
    } else {
        io.Fonts->AddFontDefault();
    }
    platform::UpdateFontTexture();
}

void TrimSeries(std::vector<float>& series) {
    // The series is erased from the front, so the newest samples stay.
    while (series.size() > 60)
        series.erase(series.begin());
}


void App::ProcessEvents() {
    sf::Event event;
    while (platform::PollEvent(window, event)) {
        // Every event reaches the platform layer, and so ImGui, before the editor looks at it.
        platform::ProcessEvent(event);
        if (event.type == sf::Event::Closed) {
            // Nothing to lose while no project is open; otherwise the exit prompt decides.
            if (!projectPaths.open())
                window.close();
            else if (!dialogs.has(ExitPrompt))
                Queue(ExitPrompt);
        } else if (event.type == sf::Event::Resized) {
            RescaleWindow({event.size.width, event.size.height});
        }
    }
    // Input is taken once, after all of this frame's events have been polled.
    input = platform::TakeInput();
}

void App::Heartbeat() {
    // This runs at most about once a second. A pending focus request brings the window forward and
    // opens any project it handed over, then the heartbeat file is written again.
    if (heartbeatClock.getElapsedTime() <= sf::seconds(1))
        return;
    heartbeatClock.restart();
    fs::path project;
    if (TakeFocusRequest(ActiveUserDirs().focusRequestFile(), project)) {
        platform::BringToFront(window);
        if (!project.empty())
            OpenHandedProject(project);
    }
    WriteHeartbeat(ActiveUserDirs().heartbeatFile());
}

void App::OpenHandedProject(const fs::path& project) {
    std::error_code ec;
    const ProjectTarget target = ResolveProjectPath(project);
    // When `equivalent` fails, it returns false with `ec` set, so the handed project goes on to
    // the exit prompt.
    if (projectPaths.open() && fs::equivalent(target.folder, projectPaths.folder, ec))
        return;  // already open: coming to the front is all it takes
    // As when another project is picked from the File menu: the exit prompt asks about
    // unsaved changes first, then the editor starts again with the project.
    projectToOpen = project;
    // Once the exit prompt closes the window, app() returns true and the caller starts again with
    // projectToOpen.
    restartRequested = true;
    if (!dialogs.has(ExitPrompt))
        Queue(ExitPrompt);
}

void App::HandleEscape() {
    // Escape during a drag of a panel or splitter cancels the drag, nothing else.
    if (!input.pressedWith(sf::Keyboard::Escape, 0) || input.textInputActive || code.Focused() || dock.Dragging())
        return;
    // Without a project there is nothing to lose; the create and open screens and the
    // dialogs above the start screen take Escape for themselves.
    const PopUpState top = dialogs.empty() ? PopUpStateCount : dialogs.topKind();
    const auto* select = dynamic_cast<const LevelSelectDialog*>(dialogs.top());
    // With no project open, Escape closes the window only on the first level-select screen or
    // under an update notice. With a project open and no dialog showing, it queues the exit
    // prompt. In any other case it does nothing.
    if (!projectPaths.open() && ((select && select->screen() == 0) || top == UpdateAvailable))
        window.close();
    else if (dialogs.empty())
        Queue(ExitPrompt);
}

void App::ToggleFullscreen() {
    // The panels rescale from the size the window had before the switch.
    const sf::Vector2u before(settings.resX, settings.resY);
    // Leaving fullscreen always recreates a 1280×720 window, whatever size was saved.
    sf::Vector2u size(1280, 720);
    if (fullscreenMode) {
        settings.fullscreen = false;
    } else {
        const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
        size = {desktop.width, desktop.height};
        settings.fullscreen = true;
    }
    fullscreenMode = settings.fullscreen;
    settings.resX = size.x;
    settings.resY = size.y;
    RecreateAppWindow();
    // The saved size is restored before RescaleWindow. The settings keep the earlier size, and the
    // new one reaches the panels only through `size`.
    settings.resX = before.x;
    settings.resY = before.y;
    RescaleWindow(size);
    settings.Save();
}

bool App::app() {
    const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
    // This is true only when fullscreen is set and the window really covers the desktop.
    fullscreenMode = settings.fullscreen && window.getSize() == sf::Vector2u(desktop.width, desktop.height);
    bool firstFrame = true;
    sf::Clock stepClock;
    while (true) {
        if (!window.isOpen())
            return restartRequested;
        // The event count before and after polling tells whether this frame had input.
        const std::uint64_t eventsBefore = platform::EventCount();
        ProcessEvents();
        bool dropped = false;
        for (platform::DroppedFiles& drop : platform::TakeDroppedFiles()) {
            // An image let go over a path field that takes images goes into the field.
            if (drop.paths.size() == 1 &&
                DropOnImageField(static_cast<float>(drop.position.x), static_cast<float>(drop.position.y), drop.paths[0]))
                continue;
            // Drops are ignored unless DragDrop accepts them. Start turns acceptance off once the
            // loop ends.
            if (!DragDrop::get().accepting)
                continue;
            dropped = true;
            files.TakeDrops(drop.position);
            for (std::string& path : drop.paths)
                DragDrop::get().entries.push_back({0, std::move(path)});
        }
        NoteFrameActivity(dropped || platform::EventCount() != eventsBefore);

        files.CollectDrops();

        Heartbeat();
        // The heartbeat and recovery run before the focus check, so they go on while the window is
        // in the background.
        session.KeepRecovery();

        if (settings.outOfFocus && !input.windowFocused) {
            // While the window is out of focus, the loop waits up to 100 ms for an event, advances
            // time, and draws nothing.
            platform::WaitForEvent(window, sf::milliseconds(100));
            TimeControl::get().Update();
            continue;
        }
        if (fontRebuildRequested) {
            RebuildFont();
            fontRebuildRequested = false;
        }
        SwitchLayoutIfAsked();

        // Trimming before this frame's samples are added keeps each series at 61 at most.
        for (auto& series : view.frameSeries)
            TrimSeries(series);

        stepClock.restart();
        // Series 1 times the platform update, series 0 times UpdateScene with the dock's end of
        // frame, and series 3 times rendering.
        platform::Update(window, TimeControl::get().deltaTime);
        if (settings.showDebugRefresh)
            view.frameSeries[1].push_back(stepClock.getElapsedTime().asSeconds() * 1000.f);

        // The frame's input is complete once ImGui knows whether a text field has the keys.
        input.textInputActive = ImGui::GetIO().WantTextInput;
        Global::Get().textInputActive = input.textInputActive; // for the code editors
        HandleEscape();
        TitleBar();
        Panels();
        UpdateCodeEditors();
        stepClock.restart();
        UpdateScene();
        dock.EndFrame();
        if (settings.showDebugRefresh)
            view.frameSeries[0].push_back(stepClock.getElapsedTime().asSeconds() * 1000.f);

        RunShortcuts(ShortcutStage::Window);
        updates.Poll();
        tessly.Update();
        scripts.Windows();
        compare.Window();
        ErrorDialogUpkeep();
        if (properties.exportRequested)
            exports.StartCameraExport(properties);
        dialogs.draw(settings.menuScale, input);
        scripts.Frame();
        NoteFrameActivity(false);

        // A dialog may have closed the window during this frame, in which case rendering is
        // skipped.
        if (!window.isOpen())
            return restartRequested;
        window.clear(sf::Color::Black);
        stepClock.restart();
        platform::Render(window);
        if (settings.showDebugRefresh)
            view.frameSeries[3].push_back(stepClock.getElapsedTime().asSeconds() * 1000.f);
        window.display();

        if (firstFrame) {
            firstFrame = false;
            // Start-up time is taken after the first displayed frame. It is zero without a start
            // clock.
            startupTime = startClock ? startClock->getElapsedTime() : sf::Time::Zero;
            sf::err() << "RUX started in " << startupTime.asMilliseconds() << " ms" << std::endl;
        }
        // Time advances after the rest, so the next frame's delta includes the wait.
        RestUntilFrameDue();
        TimeControl::get().Update();
    }
}

} // namespace rux
