// The code editor on GLSL of 100 and 10,000 lines (one block repeated): opening the file, one
// typed character, one Enter and one Backspace that joins two lines in the middle, each with
// the colouring, the geometry and the frame's draw of an 800 x 600 view around the edit; and
// Replace all of a word that occurs 5,000 times in the 10,000 lines.
#include "code/SourceCode.hpp"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/OpenGL.hpp>
#include <SFML/System/MemoryInputStream.hpp>
#include <SFML/Window/Context.hpp>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// Ten lines with "tint" five times: 5,000 of them in 10,000 lines.
const char* const c_block = "uniform sampler2D texture; // tint source\n"
                            "uniform vec3 tint;\n"
                            "varying vec2 uv;\n"
                            "/* the colour is applied\n"
                            "   after the lookup */\n"
                            "void main() {\n"
                            "    vec4 c = texture2D(texture, uv);\n"
                            "    float k = 0.5 + 0.25 * 1.0e-3;\n"
                            "    gl_FragColor = vec4(c.rgb * tint * k, c.a); // tint tint\n"
                            "}\n";

std::string Glsl(int lines) {
    std::string text;
    for (int i = 0; i < lines / 10; ++i)
        text += c_block;
    return text;
}

const sf::Font& Font() {
    static sf::Context context;  // one context for the whole run (Mesa drops it otherwise)
    static sf::Font font;
    static const bool loaded = font.loadFromFile("Res/FiraCode.ttf") ||
                               font.loadFromFile("build/bench/Res/FiraCode.ttf") ||
                               font.loadFromFile("/usr/share/fonts/truetype/firacode/FiraCode-Regular.ttf");
    (void)loaded;
    return font;
}

struct Editor {
    std::string bytes;
    std::unique_ptr<rux::SourceCode> code = std::make_unique<rux::SourceCode>(Font());
    sf::RenderTexture target;

    explicit Editor(int lines) : bytes(Glsl(lines)) {
        target.create(800, 600);
        Open();
    }
    void Open() {
        code = std::make_unique<rux::SourceCode>(Font());
        code->setCodeLanguage(rux::CodeLanguage::GLSL);
        sf::MemoryInputStream in;
        in.open(bytes.data(), bytes.size());
        code->loadCode(in, false);
    }
    // The window's frame: the view around the cursor, drawn and finished.
    void Draw() {
        const float row = static_cast<float>(code->getLineSize());
        const float top = std::max(0.f, static_cast<float>(code->getLineY()) * row - 300.f);
        target.setView(sf::View(sf::FloatRect(static_cast<float>(code->getLineCounterOffset()), top, 800, 600)));
        target.clear(sf::Color::Black);
        target.draw(*code);
        target.display();
        glFinish();
    }
    // The cursor in the middle line, after its first four characters.
    void ToMiddle() { code->setCursorOffset(code->lineStart(code->getLineCount() / 2) + 4); }
};

void BM_Open(benchmark::State& state) {
    Editor editor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        editor.Open();
        editor.Draw();
    }
    state.SetLabel(std::to_string(editor.code->getLineCount()) + " lines");
}

// One edit per iteration, measured with its frame; the edit is taken back untimed.
template <class Edit, class Undo> void EditInTheMiddle(benchmark::State& state, Edit edit, Undo undo) {
    Editor editor(static_cast<int>(state.range(0)));
    editor.ToMiddle();
    editor.Draw();
    for (auto _ : state) {
        edit(*editor.code);
        editor.Draw();
        state.PauseTiming();
        undo(*editor.code);
        editor.code->undoHistory().Clear();
        state.ResumeTiming();
    }
}

void BM_TypeCharacter(benchmark::State& state) {
    EditInTheMiddle(state, [](rux::SourceCode& c) { c.InsertChars(U"x"); }, [](rux::SourceCode& c) { c.RemoveChars(1); });
}

void BM_Enter(benchmark::State& state) {
    EditInTheMiddle(state, [](rux::SourceCode& c) { c.InsertNewline(); }, [](rux::SourceCode& c) { c.RemoveChars(1); });
}

void BM_JoinLines(benchmark::State& state) {
    EditInTheMiddle(
        state,
        [](rux::SourceCode& c) {
            c.setCursorOffset(c.lineStart(c.getLineY()));
            c.RemoveChars(1);
        },
        [](rux::SourceCode& c) {
            c.InsertNewline();
            c.MoveCursorRight(4);
        });
}

void BM_ReplaceAll(benchmark::State& state) {
    Editor editor(static_cast<int>(state.range(0)));
    int replaced = 0;
    for (auto _ : state) {
        state.PauseTiming();
        editor.Open();
        editor.code->setFindCheck(true);
        editor.code->findKeywordOccurrences(U"tint");
        state.ResumeTiming();
        replaced = editor.code->ReplaceAll(U"tone");
        editor.Draw();
    }
    state.SetLabel(std::to_string(replaced) + " replaced");
}

} // namespace

BENCHMARK(BM_Open)->Arg(100)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeCharacter)->Arg(100)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Enter)->Arg(100)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinLines)->Arg(100)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAll)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);
