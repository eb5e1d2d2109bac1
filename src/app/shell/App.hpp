#pragma once
// The editor: owns the window, the user interface, the panels, the settings and
// everything that lives as long as one start of the editor.
#include "app/compare/CompareView.hpp"
#include "app/kit/Dialog.hpp"
#include "app/scripting/CodeEditorHost.hpp"
#include "app/export/ExportJobs.hpp"
#include "app/files/FilesTools.hpp"
#include "app/leveldialogs/LevelDialogs.hpp"
#include "app/view/MainViewPanel.hpp"
#include "app/project/Project.hpp"
#include "app/project/Project.hpp"
#include "app/session/ProjectSession.hpp"
#include "app/scripting/ScriptTools.hpp"
#include "app/tessly/TesslyTools.hpp"
#include "app/view/TileMapLines.hpp"
#include "app/shell/UpdateNotices.hpp"
#include "code/CodeEditor.hpp"
#include "dock/DockSpace.hpp"
#include "editor/PopUpState.hpp"
#include "editor/Scene.hpp"
#include "editor/SceneGizmo.hpp"
#include "editor/TransformType.hpp"
#include "editor/UndoSystem.hpp"
#include "panels/Layers.hpp"
#include "panels/Properties.hpp"
#include "panels/SceneTree.hpp"
#include "env/AppSettings.hpp"
#include "env/ShortcutTable.hpp"
#include "platform/InputEvent.hpp"
#include "files/Files.hpp"
#include "package/PackageReader.hpp"
#include "package/PackageSelection.hpp"

#include <SFML/Graphics.hpp>

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace rux {

// A window's place on screen, as the layout keeps it.
struct PanelRect {
    sf::Vector2f position;
    sf::Vector2f size;
};

// The five main panels' places (main view, scene, files, properties, history).
using PanelRects = std::array<PanelRect, 5>;

// Height of the menu bar at the top of the window, in whole pixels.
float MenuBarHeight(float displayHeight);

// A layout's panel rects, saved over any window size, laid over `area` (the window below the
// menu bar): every edge is scaled from the rects' bounding box onto `area` and rounded, so
// panels that touched still touch and the outer ones reach the border. Rects of size 0 (not in
// the layout) stay so.
PanelRects ScalePanels(const PanelRects& rects, const sf::FloatRect& area);
// One more rect of the same layout (the code editors' place) scaled as ScalePanels scales
// `rects`; a rect of size 0 stays so.
PanelRect ScaleWithPanels(const PanelRects& rects, const PanelRect& rect, const sf::FloatRect& area);
// The place of each closed panel goes to an open one that shares a whole side with it (again,
// until none is left), so that the open panels still cover what the layout covers.
PanelRects GiveClosedPlaces(PanelRects rects, const std::array<bool, 5>& open);

// A window of `size` on a desktop of `desktop`: the size clamped to the desktop and the
// position that centres it (there may be no window manager to place it).
PanelRect PlaceWindow(sf::Vector2u size, sf::Vector2u desktop);

// The image of circle64: a white diamond with a black rim on transparent.
sf::Image MakeCircleImage();

class App {
public:
    App();
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Opens the window and runs the frame loop until it closes. True asks the caller to
    // build a fresh App for projectToOpen.
    bool Start(const std::filesystem::path& project, bool fromCommandLine, sf::Clock& startClock, int restartCount);

    std::filesystem::path projectToOpen;
    bool openedFromCommandLine = false;
    // The project this start was given (command line or restart), judged once by Start and
    // opened in the level-select screen's first frame.
    ProjectTarget startProject;
    std::filesystem::path startPath;
    int restartCount = 0;

    // The five main windows, in the order of their open flags.
    static constexpr int c_panelCount = 6;
    static const std::array<const char*, c_panelCount> c_panelIds;
    // "windowNames[]" entry + fixed identity, so a window keeps its place across languages.
    static std::string PanelTitle(int index);
    // The layout file of layout i: its English name + ".ini", whatever the interface language.
    static std::string LayoutFile(int layout);

    const ProjectPaths& project() const { return projectPaths; }

    // Work that must keep frames coming while the window is idle: an update check waiting
    // for its reply, a generator run (main job or workers) still going.
    bool updateCheckRunning() const { return updates.running(); }
    bool generatorRunning() const { return tessly.running(); }
    // A script repeated every frame (Scripts menu) until it is stopped.
    bool scriptRepeating() const { return scripts.repeating(); }

private:
    bool app();
    void RecreateAppWindow();
    void RescaleWindow(sf::Vector2u newSize);
    void GenerateTextures();
    // Polls the window's events and takes this frame's input from the platform layer.
    void ProcessEvents();
    // The keys, buttons and pointer of the frame being drawn: taken once per frame, then only
    // read (handed down to the parts).
    InputEvent input;
    // What each shortcut does (AppShortcuts.cpp).
    ShortcutTable shortcuts;
    void FillShortcuts();
    void RunShortcuts(ShortcutStage stage);
    void OpenSettings();
    // --- resting between frames (AppRest.cpp) ---------------------------------------------
    // Whether the next frame must follow at once: input in the last few frames, a request
    // through FrameRequests (env/Global.hpp), an export, a generator run or an update check
    // under way, the zoom glide or the grid's fade, an animating level (Scene::Animating), a
    // mouse button held down.
    bool NeedsFrames();
    // End of a frame: returns at once when NeedsFrames, otherwise waits for input, at most
    // c_restLimit and no longer than a WakeIn request or the text caret's next blink.
    void RestUntilFrameDue();
    // After polling: input arrived, or the pop-up queue changed, keeps frames coming a while.
    void NoteFrameActivity(bool input);
    int settleFrames = 3;
    unsigned queueSeen = 0;
    void Heartbeat();
    // A second start handed over `project`: opened after the unsaved-changes prompt.
    void OpenHandedProject(const std::filesystem::path& project);
    void SwitchLayoutIfAsked();
    void HandleEscape();
    void ToggleFullscreen();
    void TitleBar();
    void ViewMenu();
    void HelpMenu();
    void Panels();
    void DrawProperties();
    // Queues the dialog of `kind` on top.
    void Queue(PopUpState kind);
    void ApplyFrameLimit();
    void SaveLayout(int layout);
    void LoadLayout(int layout);
    void RebuildFont();

    // --- projects, saving and backups ---------------------------------------------------------
    // Opens the project `target` names through the session; false when it names none.
    bool OpenProject(const ProjectTarget& target);
    void OpenListedProject(const std::filesystem::path& folder);
    void AfterProjectOpened(const std::filesystem::path& folder, const std::string& title);
    void LevelSelectFirstFrame();
    // Creates the project `location`/`name`, from the example resource `example` unless 0, and opens it.
    void CreateProject(const std::filesystem::path& location, const std::string& name, int example);
    void ErrorDialogUpkeep();
    void FileMenu();
    void EditMenu();
    void SettingsMenuItem();
    void StatusLine();
    void Autosave();
    void SaveFromMenu();
    // The open project; only the session changes it, the parts read it.
    ProjectPaths projectPaths;
    std::vector<ProjectEntry> projectEntries;
    sf::Clock savedNoticeClock;
    sf::Time savedNoticeTime = sf::seconds(60);


    AppSettings settings;
    sf::RenderWindow window;
    sf::ContextSettings contextSettings;
    std::unique_ptr<sf::Cursor> cursor;
    bool fullscreenMode = false;

    // The reference level mirrors the scene after every finished edit; the scene is built
    // last and goes first, taking its twins and its history with it.
    UndoSystem undo;
    Level referenceLevel;
    Scene scene{undo, referenceLevel};

    // --- properties panel (editor/Properties*.cpp): drawn by Panels() in its window --------
    Properties properties{scene};
    SceneTree sceneTree{scene};
    LayersPanel layersPanel;


    // Hands the panel's choices to the scene and runs its per-frame update.
    void UpdateScene();

    // Opens `file` (a double-click in the files panel, a drop on the main view) in the part
    // that handles its type; objects it creates go to `world`.
    void OpenFile(const ChosenFile& file, sf::Vector2f world);

    DialogQueue dialogs;

    bool restartRequested = false;
    bool fontRebuildRequested = false;
    int layoutInUse = 0;

    sf::Image iconImage;
    sf::Texture logoTexture;
    sf::Texture setupTexture;
    std::map<std::string, sf::Texture> textures;
    std::map<std::string, sf::Font> fonts;
    std::string uiFontData;
    std::string codeFontData;

    std::string appTitle = "RUX";

    // Where the panels and code editors go: the dock tree of the layout in use (Layout.cpp).
    dock::DockSpace dock;
    // The dock a layout comes with; what a layout file holds (its tree, else the places of a
    // file from before docking, else the default).
    static dock::Layout DefaultDock(int layout);
    static dock::Layout ReadDock(const std::string& ini, int layout);
    // View > "Reset layout": the layout in use goes back to the tree it comes with.
    void ResetLayout();
    // Docks what opened, drops the code editors that closed and lays the dock over the window
    // below the menu bar for this frame.
    void BeginDock();
    sf::FloatRect DockArea() const;


    sf::Clock heartbeatClock;
    sf::Clock* startClock = nullptr;
    sf::Time startupTime;
    sf::Time autosaveRemaining;

    // --- the main view: the level's image, camera, grid, gizmo (MainViewPanel) --------------
    MainViewPanel view{window, settings, scene, undo, properties, ViewHooks()};
    MainViewPanel::Hooks ViewHooks();

    // --- Tessly: the generator's runs, the frame viewer, the video player ---------------------
    TesslyTools tessly{window, settings, scene, projectPaths, dialogs};

    // --- code editors, and the scripts they run (the Scripts menu, the run window) -----------
    CodeEditorHost code{fonts["code"], dialogs, scene.state.errorText, projectPaths.folder};
    ScriptTools scripts{scene, settings, projectPaths, code};

    // --- dialogs that add to the level or write parts of it out (LevelDialogs) --------------
    LevelDialogs level{scene, settings, dialogs, properties, uiFontData, codeFontData, LevelHooks()};
    LevelDialogHooks LevelHooks();
    // Draws the code editors where the dock puts them and runs the scripts they ask to run.
    void UpdateCodeEditors();
    // --- files panel, files from the desktop and packages (FilesTools) -----------------------
    FilesTools files{scene, settings, projectPaths, dialogs, level.exportPlace(), FilesHooks()};
    FilesTools::Hooks FilesHooks();
    // Opens `file` as if dragged onto the main view at `windowPoint` ((-1, -1): its middle).
    void OpenFileAt(const ChosenFile& file, sf::Vector2i windowPoint);

    // --- the update check and its dialogs (UpdateNotices) ------------------------------------
    UpdateNotices updates{settings, dialogs, scene.state.errorText};
    // --- the open project: opening, saving, backups, crash recovery (ProjectSession) ---------
    ProjectSession session{projectPaths, scene, settings, dialogs, SessionHooks()};
    ProjectSession::Hooks SessionHooks();
    // --- File > "Compare with file...": differences and merge conflicts (CompareView) -------
    CompareView compare{scene, settings, CompareViewHooks()};
    CompareHooks CompareViewHooks();

    // Last member: destroyed first, so a running export ends before anything it might use.
    ExportJobs exports{scene, settings, dialogs, [this] {
        if (files.panel().started())
            files.panel().Refresh();
    }};
};

// Drops the oldest samples so that a series never holds more than 61 after a frame adds one.
void TrimSeries(std::vector<float>& series);

} // namespace rux
