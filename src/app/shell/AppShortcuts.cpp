// The shortcut table: what each remappable shortcut does, when it answers and at which moment
// of the frame. Menu items that offer an action run the same entry.
#include "app/shell/App.hpp"

namespace rux {

void App::FillShortcuts() {
    using A = ActionShortcut;
    using S = ShortcutStage;
    ShortcutTable& t = shortcuts;
    // The main view has the keys: hovered and focused as it was last drawn.
    const auto viewHasKeys = [this] { return view.state.viewHovered && view.state.viewFocused; };
    const auto menuKeys = [this] { return dialogs.empty() && !code.Focused(); };

    // After the menu bar, in the order the bar offers them.
    t.Add(A::About, S::MenuBar, [this] { return dialogs.empty(); }, [this] { Queue(About); });
    t.Add(A::OpenSettings, S::MenuBar,
          [this] { return !dialogs.has(LevelSelect) && !dialogs.has(UpdateAvailable) && !dialogs.has(Settings); },
          [this] { OpenSettings(); });
    t.Add(A::NewLevel, S::MenuBar, menuKeys, [this] {
        restartRequested = true;
        Queue(ExitPrompt);
    });
    t.Add(A::Save, S::MenuBar, [this, menuKeys] { return menuKeys() && projectPaths.open(); }, [this] { SaveFromMenu(); });
    // A focused code editor takes its own keys, but not this one.
    t.Add(A::AddItem, S::MenuBar, [this, viewHasKeys] { return dialogs.empty() && viewHasKeys(); }, [this] { level.AddItem(); });
    t.Add(A::CenterCamera, S::MenuBar, [this, viewHasKeys] { return viewHasKeys() || view.MenuOffers(A::CenterCamera); },
          [this] {
              view.MoveCamera(-view.Camera().getCenter());
              view.CloseMenu();
          });

    // In the main view.
    t.Add(A::ZoomIn, S::ViewZoom, [this] { return view.state.hoveredNow && dialogs.empty(); }, [this] { view.ZoomIn(true); });
    t.Add(A::ZoomOut, S::ViewZoom, [this] { return view.state.hoveredNow && dialogs.empty(); }, [this] { view.ZoomOut(true); });
    t.Add(A::ToggleGrid, S::ViewToggles, viewHasKeys, [this] { view.ToggleView(0); });
    t.Add(A::ToggleShaderAnimation, S::ViewToggles, viewHasKeys, [this] { view.ToggleView(1); });
    t.Add(A::ToggleParticleUpdate, S::ViewToggles, viewHasKeys, [this] { view.ToggleView(2); });
    t.Add(A::SelectAll, S::ViewKeys, [this] { return view.state.viewFocused; }, [this] {
        std::vector<std::string> names;
        for (const auto& entry : scene.level.objects)
            names.push_back(entry.first);
        scene.DeselectAll();
        scene.SelectObjectAuto(names);
    });
    t.Add(A::Undo, S::ViewKeys, [this] { return view.state.viewFocused; }, [this] { view.UndoRedoStep(); });
    t.Add(A::Redo, S::ViewKeys, [this] { return view.state.viewFocused; }, [this] { view.UndoRedoStep(true); });
    t.Add(A::Find, S::ViewKeys,
          [this] { return !dialogs.has(LevelSelect) && !dialogs.has(UpdateAvailable) && !dialogs.has(Find) && !code.Focused(); },
          [this] { level.Find(); });

    // On the selection, before the scene's update; also while the view's menu offers them.
    const auto onSelection = [this](A action) {
        return [this, action] { return !scene.state.selection.empty() && (view.state.viewFocused || view.MenuOffers(action)); };
    };
    t.Add(A::Delete, S::Scene, onSelection(A::Delete), [this] {
        scene.DeleteSelectedObjects();
        view.CloseMenu();
    });
    t.Add(A::Duplicate, S::Scene, onSelection(A::Duplicate), [this] {
        scene.DuplicateAndSelect();
        view.CloseMenu();
    });
    t.Add(A::Copy, S::Scene, onSelection(A::Copy), [this] {
        scene.CopySelectedObjectsToClipboard();
        view.CloseMenu();
    });
    t.Add(A::MoveSelectionToLayer, S::Scene,
          [this] { return !scene.state.selection.empty() && layersPanel.current && view.state.viewFocused; },
          [this] { scene.MoveSelectionToLayer(*layersPanel.current); });
    t.Add(A::Paste, S::Scene,
          [this] { return !scene.state.clipboard.empty() && (view.state.viewFocused || view.MenuOffers(A::Paste)); },
          [this] {
              scene.PasteObjectsFromClipboardAndSelect();
              view.CloseMenu();
          });

    // After the scene's update: the window is made anew.
    t.Add(A::Fullscreen, S::Window, {}, [this] { ToggleFullscreen(); });
}

void App::RunShortcuts(ShortcutStage stage) { shortcuts.Run(stage, Shortcuts::get(), input); }

} // namespace rux
