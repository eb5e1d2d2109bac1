#pragma once
// The editor: owns the window, the user interface, the panels, the settings and
// everything that lives as long as one start of the editor.
#include "app/Dialog.hpp"
#include "app/DialogAddItem.hpp"
#include "app/DialogFind.hpp"
#include "app/DialogLoadAsset.hpp"
#include "app/CodeEditorHost.hpp"
#include "app/ExportWorker.hpp"
#include "app/MainViewState.hpp"
#include "app/Project.hpp"
#include "app/ProjectFiles.hpp"
#include "app/Recovery.hpp"
#include "app/ScriptTools.hpp"
#include "app/TesslyTools.hpp"
#include "app/TileMapLines.hpp"
#include "code/CodeEditor.hpp"
#include "editor/PopUpState.hpp"
#include "editor/Scene.hpp"
#include "editor/SceneGizmo.hpp"
#include "editor/TransformType.hpp"
#include "editor/UndoSystem.hpp"
#include "panels/Properties.hpp"
#include "panels/SceneTree.hpp"
#include "env/AppSettings.hpp"
#include "env/UpdateCheck.hpp"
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
    int restartCount = 0;

    // The five main windows, in the order of their open flags.
    static constexpr int c_panelCount = 5;
    static const std::array<const char*, c_panelCount> c_panelIds;
    // "windowNames[]" entry + fixed identity, so a window keeps its place across languages.
    static std::string PanelTitle(int index);
    // The layout file of layout i: its English name + ".ini", whatever the interface language.
    static std::string LayoutFile(int layout);


    // --- projects, saving and backups (AppProject.cpp, DialogProject.cpp, AppMenuBar.cpp) ---
    // Opens the project folder L/N: its level L/N.rux, side file and shaders, queueing the
    // open-failure, upgrade and missing-assets dialogs as needed.
    void LoadProject(const std::filesystem::path& folder);
    // Saves level, side file and (if enabled) a backup. On failure the reason goes to the
    // error dialog and false is returned.
    bool SaveScene();
    static std::uint16_t getProjectVersion(const std::filesystem::path& levelFile) {
        return rux::getProjectVersion(levelFile);
    }
    // Records a view toggle (kind UIToggle, index 0 grid, 1 shader animation, 2 particle
    // updating, the value before the change); other kinds are ignored.
    template <class T> void AddUndoStep(UndoStepType type, std::uint16_t index, T previous) {
        if constexpr (std::is_same_v<T, bool>)
            if (type == UndoStepType::UIToggle)
                undo.addUIToggle(index, previous);
    }
    // Whether the scene differs from the level file on disk.
    bool HasUnsavedChanges();

    const ProjectPaths& project() const { return projectPaths; }


    // Work that must keep frames coming while the window is idle: an update check waiting
    // for its reply, a generator run (main job or workers) still going.
    bool updateCheckRunning() const { return updateCheck.running(); }
    bool generatorRunning() const { return tessly.running(); }
    // A script repeated every frame (Scripts menu) until it is stopped.
    bool scriptRepeating() const { return scripts.repeating(); }

private:
    bool app();
    void RecreateAppWindow();
    void RescaleWindow(sf::Vector2u newSize);
    // Moves and sizes main window `index` (an existing window; ImGui ignores unknown ones).
    void PlacePanel(int index, const PanelRect& rect);
    void GenerateTextures();
    void ProcessEvents();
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
    void LevelSelectDialog();
    void SettingsDialog();
    void AboutDialog();
    void OutlineDialog(std::string_view text);
    void GraphicsInfoDialog();
    // Queues the dialog of `kind` on top.
    void Queue(PopUpState kind);
    void ClosePopUp();
    bool OkButton(float scale);
    void ApplyFrameLimit();
    void SaveLayout(int layout);
    void LoadLayout(int layout);
    void RebuildFont();

    // --- projects, saving and backups ---------------------------------------------------------
    void OpenProjectFromCommandLine();
    void OpenListedProject(const std::filesystem::path& folder);
    void AfterProjectOpened(const std::filesystem::path& folder, const std::string& title);
    // Points the files panel at the open project.
    void ShowProjectFiles();
    void LevelSelectFirstFrame();
    void CreateProject();
    void RefillBackupList();
    void TravelToBackup();
    void ErrorDialogUpkeep();
    void LevelSelectTiles();
    void LevelCreateScreen();
    void LevelOpenScreen();
    void ExitPromptDialog();
    void ErrorMessageDialog();
    void OpenFailedDialog();
    void UpgradeProjectDialog();
    void MissingAssetsDialog();
    void BackupSection();
    void RestartNow();
    void FileMenu();
    void EditMenu();
    void AddItemMenus();
    void SettingsMenuItem();
    void StatusLine();
    void MenuShortcuts();
    void Autosave();
    void SaveFromMenu();
    void QueueAddItem(std::uint8_t type);
    ProjectPaths projectPaths;
    std::string errorMessage;
    std::string newLevelName;
    std::string newLevelLocation = "Projects";
    std::string createProblem = "empty name";
    std::vector<ProjectEntry> projectEntries;
    bool levelSelectListed = false;
    std::vector<std::string> backupList;
    int backupIndex = 0;
    bool travelConfirm = false;
    // The level file on disk could not be read: the first save keeps a copy of it aside.
    bool levelUnread = false;
    // The level image as opened, the comparison when there is no level file yet.
    std::string openedImage;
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


    // --- main view (MainView.cpp, MainViewMenu.cpp, MainViewScene.cpp) ---------------------
    void MainView();
    void ZoomIn(bool towardPointer);
    void ZoomOut(bool towardPointer);
    void Zoom(bool in, bool towardPointer);
    void MoveCamera(sf::Vector2f offset);
    sf::View& MainCamera();
    void MainViewPan(bool hovered);
    void MainViewGrid(sf::Vector2i pointer);
    void MainViewDraw();
    void MainViewTools();
    void MainViewRightClick();
    void MainViewKeys();
    void MainViewDrop(sf::Vector2i pointer);
    void FramePlots();
    bool SelectedObjectAt(sf::Vector2f world);
    void AddQuick(ObjectType kind);
    void ToggleView(int index);
    // Undoes (or redoes) one group of steps, the view switches included; returns the steps done.
    int ProcessUndoRedoStep(bool redo = false);
    // The main view's state for the scene's per-frame update.
    SceneInput SceneInputOfFrame();
    // Hands the panel's choices to the scene and runs its per-frame update.
    void UpdateScene();

    sf::RenderTexture mainView;
    MainViewState mainViewState;
    sf::View fallbackCamera;
    TileMapLines grid;
    TransformType gizmo;

    // --- dialogs: add item, load asset, files, find, tile map and particle files ---------
    // (DialogAddItem.cpp, DialogLoadAsset.cpp, DialogAddExtItem.cpp, DialogFiles.cpp,
    // DialogFind.cpp, DialogTileMapIO.cpp)
    void AddItemDialog();
    void LoadAssetDialog();
    void CannotOpenDialog();
    void AddExtItemDialog();
    void CopyFilesDialog();
    // Opens the first copied file the main view knows as if dragged there from the files panel.
    void OpenDroppedCopy(const std::vector<std::filesystem::path>& placed);
    void NewFolderDialog();
    void ExportAssetDialog();
    void ImportTileMapDialog();
    void ImportMapDialog();   // DialogTiledMap.cpp
    void ExportMapDialog();
    void FindDialog();
    void CloseFind();
    // The folder the files panel shows; the project folder while there is no files panel.
    std::filesystem::path FilesCurrentFolder() const;
    // Queues the dialog that acts on `chosenFile` by its type (a double-click in the files
    // panel, a drop on the main view); objects it creates go to `dropPosition`.
    void OpenChosenFile(sf::Vector2f dropPosition);
    void DeleteFileDialog();
    std::string newObjectName;
    std::uint8_t addItemType = 0;    // "AssetType[]" entry 0..7
    std::uint8_t addExtItemType = 0; // "ExtAssetType[]" entry 0..3
    AddItemRequest addItemRequest;
    // The file last dropped on the main view (later also the files panel's choice).
    ChosenFile chosenFile;
    sf::Vector2i loadAssetTileSize{16, 16};
    sf::Vector2i loadAssetMapSize{5, 5};
    int loadShaderType = 0;          // 0 fragment, 1 vertex
    // Where exported items go and tile maps are imported from; the project folder on opening.
    std::string exportLocation;
    std::string importLocation;
    std::string mapLocation;  // the Tiled map to import or export
    // The path last dropped on the properties panel's tile section, relative to the folder.
    std::string tileMapDropPath;
    std::string copyFilesDestination;
    bool copyFilesToCurrent = true;
    std::string newFolderName = "New_folder";
    FindState findState;

    DialogQueue dialogs;
    std::array<bool, PopUpStateCount> popUpFreshOpen{};
    int levelSelectScreen = 0;
    int fontSizeEdit = 16;
    int shortcutCapturing = -1;
    std::vector<std::string> projectList;
    std::vector<std::string> graphicsInfo;
    std::size_t graphicsInfoShown = 0;

    bool restartRequested = false;
    bool exitCheckPending = true;
    bool exitLevelChanged = false;  // the exit prompt's reading of the level, when it opened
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
    std::vector<std::string> droppedFiles;
    // Where files from the desktop were let go, in window coordinates: once copied, the first
    // of them is opened there as if dragged from the files panel.
    sf::Vector2i desktopDropPoint{-1, -1};

    // Panel places of the last frame.
    std::array<PanelRect, c_panelCount> panelRects{};
    // The layout's own rects (as in its file) and whether the panels must be laid over the
    // window again: after a layout load, a window resize or a panel opened or closed.
    PanelRects layoutRects{};
    int tileFrames = 0; // frames left in which to place them (windows appear a frame late)
    std::array<bool, c_panelCount> tiledOpen{};
    // Lays the panels of the layout in use over the window below the menu bar.
    void TilePanels();
    sf::FloatRect DockArea() const;

    // Frame times in milliseconds: scene update, ImGui update, scene render, ImGui render.
    std::array<std::vector<float>, 4> frameSeries;

    sf::Clock heartbeatClock;
    sf::Clock* startClock = nullptr;
    sf::Time startupTime;
    sf::Time autosaveRemaining;

    // --- Tessly: the generator's runs, the frame viewer, the video player ---------------------
    TesslyTools tessly{window, settings, scene, projectPaths, dialogs};

    // --- code editors, and the scripts they run (the Scripts menu, the run window) -----------
    CodeEditorHost code{fonts["code"], dialogs, scene.errorText, projectPaths.folder};
    ScriptTools scripts{scene, settings, projectPaths, code};
    // Draws the code editors where they go and runs the scripts they ask to run.
    void UpdateCodeEditors();
    // Where code editors go: the layout's place for code ("###CodeEditors", in layout units
    // like layoutRects; empty when it has none), else over the main view.
    sf::FloatRect CodeEditorArea() const;
    PanelRect codeLayoutRect{};
    // --- files panel and packages (AppFiles.cpp, DialogPackage.cpp, FilePicker.cpp) --------
    void FilesPanel();
    // Fills the package selection with the project's files and queues the save dialog.
    void PrepareSavePackage();
    // Writes the selected files to `path` on the export worker; false while it is busy.
    bool SavePackage(const std::filesystem::path& path);
    // Unpacks into the open project: every file with `all`, else the selected targets. Damaged
    // packages and skipped files are reported in the error dialog.
    UnpackReport LoadPackage(sf::InputStream& stream, bool all);
    UnpackReport LoadPackage(const std::filesystem::path& path, bool all);
    void SavePackageDialog();
    void ImportPackageDialog();
    void ImportChosenPackage();
    // The check-box tree of the package selection; with `countSizes` the estimate follows.
    void FilePicker(bool countSizes);
    Files files;
    PackageStorage packageStorage;
    // The listing of the package the import dialog shows; empty until its first frame.
    std::optional<PackageListing> importListing;
    // The level-select dialog's "Start from example": 0 none, 150 the built-in example.
    int startExample = 0;

    // --- export worker (AppExport.cpp): camera renders and packages ----------------------
    // Starts `job` on the export worker and queues the progress dialog; false while an
    // earlier export is still being collected.
    bool StartExport(ExportWorker::Job job);
    // Renders the first selected camera at its multiplier and starts writing it to the
    // properties panel's file name; a failure goes to the error dialog.
    void StartCameraExport();
    void ExportProgressDialog();
    // --- update check (DialogUpdate.cpp) ----------------------------------------------------
    // Starts a check unless one is running; from the menu, the answer is shown either way.
    void CheckForUpdatesNow(bool fromMenu);
    // Takes an arrived reply and queues its dialog.
    void PollUpdateCheck();
    void UpdateAvailableDialog();
    void NoUpdateDialog();
    bool updateCheckFromMenu = false;
    UpdateCheck updateCheck;
    // --- crash recovery (AppRecovery.cpp) ------------------------------------------------
    // Every recoveryInterval seconds: writes the recovery image when the level or a code editor
    // has unsaved changes that differ from the last image, or removes a stale one.
    void KeepRecovery();
    // The unsaved code editor texts as the recovery image keeps them; empty when there are none.
    std::string CodeTextsImage() const;
    // After a project opened: queues the recover dialog when its image is worth offering.
    void OfferRecovery();
    void RecoverChangesDialog();
    // Loads the recovery image into the scene as unsaved changes and its code texts into editors.
    void RecoverFromImage();
    // The changes were saved or deliberately dropped.
    void DropRecovery();
    RecoveryKeeper recovery;
    RecoveryCheck recoveryFound;
    sf::Clock recoveryClock;

    // Last member: destroyed first, so a running export ends before anything it might use.
    ExportWorker exportWorker;
};

// Drops the oldest samples so that a series never holds more than 61 after a frame adds one.
void TrimSeries(std::vector<float>& series);

} // namespace rux
