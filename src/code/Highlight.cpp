/*
 * Colours one line at a time. Scan walks the line once for comment and preprocessor regions,
 * ColourNumbers paints numeric literals, and a per-language word table maps keywords to palette
 * slots. ColourLine paints numbers first and then overwrites them in a second pass, where comments
 * beat preprocessor text and preprocessor text beats keywords. LineEndsInComment runs the same
 * scan without the preprocessor search, so callers can carry the multi-line comment state down the
 * lines cheaply.
 */
#include "code/Highlight.hpp"

#include "code/Vocabulary.hpp"

#include <array>
#include <string>
#include <unordered_map>

namespace rux {

namespace {

constexpr std::size_t npos = std::u32string_view::npos;

// Where the comments and the preprocessor text of one line lie.
struct LineRegions {
    std::vector<std::pair<std::size_t, std::size_t>> blocks; // [begin, end) of multi-line comments
    std::size_t lineComment = npos;                          // start of a single-line comment
    std::size_t preprocessor = npos;                         // first preprocessor marker outside comments
    bool endsInComment = false;
};

// One pass from left to right: inside a comment only its end counts, outside it whichever
// marker comes first. So "// /*" is a line comment and "---[[" in Lua too, as compilers see
// them; where a line comment and a block comment start at the same place the block wins.
LineRegions Scan(CodeLanguage language, std::u32string_view line, bool startsInComment, bool wantPreprocessor) {
    // A language whose markers have no block begin gets no regions at all, not even line comments.
    LineRegions r;
    const CommentMarkers m = MarkersOf(language);
    if (m.blockBegin.empty())
        return r;
    std::size_t pos = 0;
    bool inside = startsInComment;
    std::size_t blockStart = 0;
    const auto findPreprocessor = [&](std::size_t from, std::size_t to) {
        if (!wantPreprocessor || !m.preprocessor || r.preprocessor != npos || from >= to)
            return;
        // Cutting the view at `to` limits the search to [from, to), so a marker that lies inside a
        // comment is never taken.
        const std::size_t h = line.substr(0, to).find(m.preprocessor, from);
        if (h != npos)
            r.preprocessor = h;
    };
    while (pos <= line.size()) {
        if (inside) {
            const std::size_t e = line.find(m.blockEnd, pos);
            // An unclosed block runs to the end of the line and carries over to the next line.
            if (e == npos) {
                r.blocks.emplace_back(blockStart, line.size());
                r.endsInComment = true;
                return r;
            }
            pos = e + m.blockEnd.size();
            r.blocks.emplace_back(blockStart, pos);
            inside = false;
            continue;
        }
        const std::size_t b = line.find(m.blockBegin, pos);
        const std::size_t l = line.find(m.line, pos);
        if (b != npos && b <= l) {
            findPreprocessor(pos, b);
            blockStart = b;
            pos = b + m.blockBegin.size();
            inside = true;
            continue;
        }
        // No block starts before the line marker. Either the line comment begins at l, or (when l
        // is npos) nothing is left to scan.
        findPreprocessor(pos, l == npos ? line.size() : l);
        r.lineComment = l;
        break;
    }
    return r;
}

// Per language: word -> colour slot of the last class that lists it.
const std::unordered_map<std::u32string, WordClass>& WordTable(CodeLanguage language) {
    // Each table is built once, on first use, as a function-local static. A word listed under two
    // classes keeps the later class, because each class overwrites the earlier entry.
    static const auto build = [](CodeLanguage lang) {
        std::unordered_map<std::u32string, WordClass> table;
        for (int c = 0; c < static_cast<int>(WordClass::Count); ++c)
            for (std::string_view word : WordList(lang, static_cast<WordClass>(c)))
                table[std::u32string(word.begin(), word.end())] = static_cast<WordClass>(c);
        return table;
    };
    static const std::unordered_map<std::u32string, WordClass> none;
    static const std::unordered_map<std::u32string, WordClass> lua = build(CodeLanguage::Lua);
    static const std::unordered_map<std::u32string, WordClass> glsl = build(CodeLanguage::GLSL);
    return language == CodeLanguage::Lua ? lua : language == CodeLanguage::GLSL ? glsl : none;
}

sf::Color ClassColour(WordClass c, const CodePalette& p) {
    switch (c) {
    case WordClass::ControlFlow: return p.controlFlow;
    case WordClass::Definition: return p.definition;
    case WordClass::Exit: return p.exit;
    case WordClass::Logic: return p.logic;
    case WordClass::CustomKeyword: return p.customKeyword;
    case WordClass::CustomFunction: return p.customFunction;
    // Count is not a real class; it falls through to the plain text colour.
    case WordClass::Count: break;
    }
    return c_plainTextColour;
}

// Only ASCII letters are folded. That is all that hex digits, the base letters and the exponent
// need.
char32_t Lower(char32_t c) { return c >= U'A' && c <= U'Z' ? c + 32 : c; }

bool InSet(char32_t c, std::u32string_view set) { return set.find(c) != npos; }

// Numbers: decimal with one '.' and one 'e' (a trailing 'e' is not part of it), or 0x, 0o,
// 0b with digits of their base. A number starts only after a non-word character.
void ColourNumbers(std::u32string_view line, sf::Color colour, std::vector<sf::Color>& colours) {
    const std::size_t n = line.size();
    std::size_t i = 0;
    while (i < n) {
        const char32_t c = Lower(line[i]);
        // A digit or '.' that follows a letter, digit or underscore belongs to a word such as
        // "x1", so it is not coloured.
        if (!InSet(c, U"0123456789.") || (i > 0 && IsWordChar(line[i - 1]))) {
            ++i;
            continue;
        }
        std::size_t end = i;
        std::size_t resume = 0;
        const char32_t next = i + 1 < n ? Lower(line[i + 1]) : 0;
        if (c == U'0' && (next == U'x' || next == U'o' || next == U'b')) {
            const std::u32string_view digits = next == U'x' ? U"0123456789abcdef" : next == U'o' ? U"01234567" : U"01";
            std::size_t j = i + 2;
            while (j < n && InSet(Lower(line[j]), digits))
                ++j;
            // A prefix with no digits after it colours only the "0", and scanning resumes after
            // the base letter. Example: "0x" alone colours one character, while "0xFF" colours
            // four.
            end = j == i + 2 ? i + 1 : j;
            resume = j;
        } else {
            bool dot = false, exponent = false;
            std::size_t j = i;
            for (; j < n; ++j) {
                const char32_t d = Lower(line[j]);
                // A dot counts only before the exponent and only once. Example: "1.5e3" is one
                // number, while in "1e3.5" the number stops at the dot.
                if (d == U'.' && !dot && !exponent)
                    dot = true;
                else if (d == U'e' && !exponent)
                    exponent = true;
                else if (d < U'0' || d > U'9')
                    break;
            }
            end = j;
            // Example: "2e" keeps "2" and leaves the "e" uncoloured. The first character is a
            // digit or '.', so end never drops below i.
            if (Lower(line[end - 1]) == U'e')
                --end;
            resume = end;
        }
        for (std::size_t k = i; k < end; ++k)
            colours[k] = colour;
        i = resume > i ? resume : i + 1;
    }
}

} // namespace

bool LineEndsInComment(CodeLanguage language, std::u32string_view line, bool startsInComment) {
    return Scan(language, line, startsInComment, false).endsInComment;
}

bool ColourLine(CodeLanguage language, std::u32string_view line, bool startsInComment, const CodePalette& palette,
                std::vector<sf::Color>& colours) {
    colours.assign(line.size(), c_plainTextColour);
    // Without a language, every character stays plain and no comment state carries over.
    if (language == CodeLanguage::None)
        return false;
    const LineRegions r = Scan(language, line, startsInComment, true);
    // Numbers are painted before the main pass, so comment and preprocessor colours later
    // overwrite any number that lies inside them.
    ColourNumbers(line, palette.number, colours);

    const auto& words = WordTable(language);
    std::u32string word;
    std::size_t block = 0;
    const auto flushWord = [&](std::size_t end) {
        if (word.empty())
            return;
        const auto it = words.find(word);
        if (it != words.end())
            for (std::size_t k = end - word.size(); k < end; ++k)
                colours[k] = ClassColour(it->second, palette);
        word.clear();
    };
    for (std::size_t i = 0; i < line.size(); ++i) {
        // Blocks come in line order, so a single index that moves past the ended blocks finds the
        // current block in one sweep.
        while (block < r.blocks.size() && r.blocks[block].second <= i)
            ++block;
        const bool inBlock = block < r.blocks.size() && r.blocks[block].first <= i;
        // lineComment and preprocessor are npos when absent, so those comparisons never hold.
        if (inBlock || i >= r.lineComment) {
            flushWord(i);
            colours[i] = c_commentColour;
        } else if (i >= r.preprocessor) {
            flushWord(i);
            colours[i] = c_preprocessorColour;
        } else if (IsWordChar(line[i])) {
            word.push_back(line[i]);
        } else {
            flushWord(i);
        }
    }
    // A word that reaches the end of the line still needs to be looked up.
    flushWord(line.size());
    return r.endsInComment;
}

} // namespace rux
