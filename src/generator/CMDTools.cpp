/*
 * Turns the command line into Settings, checks them, probes OpenGL and dispatches to a mode
 * runner. Start reads the arguments with a Parser that walks the vector from after the program
 * path, each option pulling its values from the following arguments. Range checks that need the
 * driver use a default Limits while parsing and are repeated after ProbeOpenGL fills in the real
 * values. CommonChecks then checks that the input exists and that the output folder does. Internal
 * checks report with Report, which returns 0, while Failure returns -1, matching Start's split
 * between argument errors and failed jobs.
 */
#include "generator/CMDTools.hpp"

#include "generator/GLSupport.hpp"
#include "generator/VideoReader.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/System/Err.hpp>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <ostream>
#include <unistd.h>

namespace rux::CMDTools {

namespace {
// Returns 0 so callers can return it as an argument-error status, or compare it with 0 to return
// false.
int Report(const std::string& message) {
    sf::err() << message << std::endl;
    return 0;
}

// Accepts only a whole, non-empty decimal integer: "42" and "-7" pass, while "", "12a" and "+5"
// fail, because from_chars must use every character and takes no plus sign; out-of-range values
// set an error.
bool ReadInt(const std::string& text, long long& out) {
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, error] = std::from_chars(first, last, out);
    return error == std::errc() && end == last && first != last;
}

// Walks the arguments; each option takes its values from the following arguments.
class Parser {
public:
    // Keeps a reference to the caller's vector, which path() rewrites in place; the vector must
    // outlive the parser.
    Parser(std::vector<std::string>& args) : m_args(args) {}

    bool done() const { return m_index >= m_args.size(); }
    // No bounds check: callers test done() first.
    const std::string& next() { return m_args[m_index++]; }

    // The next argument as an int; reports missing or malformed values.
    bool number(const std::string& option, const char* missing, int& out) {
        // Reported errors come back as false, since Report's 0 compared with 0 gives false.
        if (done())
            return Report(missing) != 0;
        const std::string& text = next();
        long long value = 0;
        // The value is read as long long and range-checked so narrowing to int cannot wrap:
        // 3000000000 is rejected instead of becoming negative.
        if (!ReadInt(text, value) || value < INT32_MIN || value > INT32_MAX)
            return Report("Invalid number for " + option + ": " + text) != 0;
        out = static_cast<int>(value);
        return true;
    }

    bool path(const char* missing, std::string& out) {
        if (done())
            return Report(missing) != 0;
        // The argument is taken by reference, so the backslash replacement also changes args
        // itself: dir\sub becomes dir/sub in both.
        std::string& text = m_args[m_index++];
        std::replace(text.begin(), text.end(), '\\', '/');
        out = text;
        return true;
    }

private:
    std::vector<std::string>& m_args;
    // Starts at 1 to skip the program path in args[0].
    std::size_t m_index = 1;
};

bool ParseRange(Parser& p, const std::string& option, int low, int high, int& out) {
    // The missing-value message lives in a temporary string that lasts until the end of this full
    // expression, which is long enough for number() to use it.
    if (!p.number(option, (option + " needs a number.").c_str(), out))
        return false;
    if (out < low || out > high)
        return Report(option + " must be between " + std::to_string(low) + " and " + std::to_string(high) + ".") != 0;
    return true;
}

bool ParseSize(Parser& p, const std::string& option, sf::Vector2u& out) {
    int w = 0, h = 0;
    // Both dimensions must be 1..8192; a failure on the width leaves the height unread.
    if (!ParseRange(p, option, 1, 8192, w) || !ParseRange(p, option, 1, 8192, h))
        return false;
    out = {unsigned(w), unsigned(h)};
    return true;
}

bool ParseSeed(Parser& parser, Settings& s) {
    if (parser.done())
        return Report("Seed not specified.") != 0;
    const std::string& text = parser.next();
    long long value = 0;
    // Seeds cover the full uint32 range; reading them as long long lets negatives and values above
    // 4294967295 be rejected instead of wrapped.
    if (!ReadInt(text, value) || value < 0 || value > UINT32_MAX)
        return Report("Seed must be a whole number from 0 to 4294967295.") != 0;
    s.seed = static_cast<std::uint32_t>(value);
    s.seedGiven = true;
    return true;
}

// Two-character options, looked up by their letter. False after a reported error.
bool ParseShort(Parser& p, const std::string& arg, Settings& s, const Limits& limits) {
    // arg has exactly two characters here, so arg[1] is the option letter; mode letters take no
    // value.
    switch (arg[1]) {
    case 'G': s.mode = Mode::Generator; return true;
    case 'R': s.mode = Mode::Rerender; return true;
    case 'M': s.mode = Mode::Merger; return true;
    case 'I': return p.path("Input path not specified.", s.input);
    case 'O': return p.path("Output path not specified.", s.output);
    case 'T': return p.path("Texture path not specified.", s.texture);
    // No range check: any value below 1 later means all shapes.
    case 'D': return p.number(arg, "Shapes to re-render not specified.", s.shapesToRender);
    case 'A':
        if (!p.number(arg, "Antialiasing not specified.", s.antialiasing))
            return false;
        if (s.antialiasing < 0)
            return Report("Antialiasing level must be at least 0.") != 0;
        return true;
    case 'C':
        if (!p.number(arg, "Frame count not specified.", s.frameCount))
            return false;
        if (s.frameCount < 1 || s.frameCount > 65535)
            return Report("Frame count must be between 1 and 65535.") != 0;
        return true;
    case 'S':
        if (!p.number(arg, "Shape count not specified.", s.shapeCount))
            return false;
        if (s.shapeCount < 1)
            return Report("Shape count must be at least 1.") != 0;
        return true;
    case 'P':
        if (!p.number(arg, "X axis render resolution not specified.", s.resolutionX) ||
            !p.number(arg, "Y axis render resolution not specified.", s.resolutionY))
            return false;
        // Checked against limits, which during Start are still the defaults; Start repeats the
        // check with the driver's own maximum.
        if (s.resolutionX < 1 || s.resolutionY < 1 || s.resolutionX > limits.maxTextureSize ||
            s.resolutionY > limits.maxTextureSize)
            return Report("Render resolution must be between 1 and " + std::to_string(limits.maxTextureSize) +
                          " pixels on each axis.") != 0;
        return true;
    default: return Report("Unknown argument " + arg + ".") != 0;
    }
}

// Three-character options beginning with "-A"; others of that length are ignored.
bool ParseAdvanced(Parser& p, const std::string& arg, Settings& s) {
    // Only reached for three-character arguments whose second character is 'A'; arg[2] selects the
    // option.
    switch (arg[2]) {
    case 'E':
        if (!p.number(arg, "Object evolution count not specified.", s.evolutionCount))
            return false;
        // The upper bound is checked first, so 1030 gets this message although it is a multiple of
        // 10; 500 passes both checks, and 35 fails the second.
        if (s.evolutionCount > 1024)
            return Report("Object evolution count must be less than 1024.") != 0;
        if (s.evolutionCount < 30 || s.evolutionCount % 10 != 0)
            return Report("Object evolution count must be at least 30 and multiple of 10.") != 0;
        return true;
    case 'G':
        if (!p.number(arg, "Object generation count not specified.", s.generationCount))
            return false;
        if (s.generationCount < 2 || s.generationCount > 20)
            return Report("Object generation count must be between 2 and 20.") != 0;
        return true;
    case 'R':
        // Min then max are read in order; if max is missing, min has already been set.
        return p.number(arg, "Min rotation not specified.", s.minRotation) &&
               p.number(arg, "Max rotation not specified.", s.maxRotation);
    case 'S':
        if (!p.number(arg, "Min shape size not specified.", s.minSize) ||
            !p.number(arg, "Max shape size not specified.", s.maxSize))
            return false;
        if (s.minSize < 1)
            return Report("Min shape size must be at least 1.") != 0;
        if (s.maxSize < s.minSize)
            return Report("Max shape size must be at least min shape size.") != 0;
        return true;
    // Unknown advanced letters are accepted silently and take no value.
    default: return true;
    }
}

// The folder part of a path ("." when there is none).
std::string Folder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // "a/b/c.png" gives "a/b", "/c.png" gives "/", and "c.png" gives ".".
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool FolderExists(const std::string& path) {
    std::error_code error;
    // The error_code overload does not throw, and any error counts as not existing.
    return std::filesystem::exists(path, error);
}

// Runs when a temporary context says the driver is good enough; -1 after a message otherwise.
int ProbeOpenGL(Limits& limits) {
    // Checked before any context is created, so a missing display gets its own message.
    if (!tessly::HasDisplay()) {
        sf::err() << "No X display could be opened (is DISPLAY set?); Tessly needs one for OpenGL." << std::endl;
        return -1;
    }
    const tessly::GLInfo info = tessly::QueryGL();
    // info.version is compared with 42 for the 4.2 named in the message.
    if (info.version < 42) {
        sf::err() << "Tessly not supported on your system since your OpenGL driver does not support version 4.2. "
                     "Check if updates are available."
                  << std::endl;
        return -1;
    }
    // Replaces the parse-time defaults, which Start then checks again.
    limits.maxTextureSize = info.maxTextureSize;
    limits.maxEvolutionCount = tessly::MaxEvolutionCount(info);
    return 1;
}
} // namespace

int Failure(const std::string& message) {
    sf::err() << message << std::endl;
    return -1;
}

bool LoadShape(const Settings& settings, sf::Image& shape) {
    if (settings.texture.empty()) {
        // Without -T the shape is a plain 16x16 white image.
        shape.create(16, 16, sf::Color::White);
        return true;
    }
    if (shape.loadFromFile(settings.texture))
        return true;
    // The message is written here; the caller only sees false and returns -1.
    Failure("Cannot load the shape texture " + settings.texture + ".");
    return false;
}

std::ostream& Log(const Settings& settings) {
    // A stream with no buffer discards what is written to it; being static, it outlives the call,
    // so the returned reference stays valid.
    static std::ostream nowhere(nullptr);
    return settings.quiet ? nowhere : sf::err();
}

bool ShowProgress(const Settings& settings) {
    // Progress lines end in '\r' to redraw in place, which suits a terminal; --progress forces
    // them elsewhere.
    return !settings.quiet && (settings.forceProgress || isatty(STDERR_FILENO));
}

bool HelpRequested(const std::vector<std::string>& args) {
    // The search starts after the program path, so a program named "--help" does not count; min()
    // keeps begin()+1 from passing the end of an empty vector.
    return std::find(args.begin() + std::min<std::size_t>(1, args.size()), args.end(), "--help") != args.end();
}

int ExitStatus(int startResult, bool helpWritten) {
    // 1 gives 0, -1 with the help written gives 0, and 0 or a failed -1 give 1.
    if (startResult == 1 || (startResult == -1 && helpWritten))
        return 0;
    return 1;
}

int ParseArguments(std::vector<std::string>& args, Settings& s, const Limits& limits) {
    Parser parser(args);
    while (!parser.done()) {
        const std::string arg = parser.next();
        // Option values are used up by their parsers, so anything left that does not start with
        // '-' is skipped, not reported.
        if (arg.empty() || arg[0] != '-')
            continue;
        bool ok = true;
        // Length picks the family: two characters go to ParseShort and "-A" plus one letter to
        // ParseAdvanced. Longer unrecognised options fall through with ok still true and are
        // ignored.
        if (arg.size() == 2)
            ok = ParseShort(parser, arg, s, limits);
        else if (arg.size() == 3 && arg[1] == 'A')
            ok = ParseAdvanced(parser, arg, s);
        else if (arg == "-PNG")
            s.exportPng = true;
        else if (arg == "-TYU")
            s.exportTyu = true;
        else if (arg == "-SVG")
            s.exportSvg = true;
        else if (arg == "--seed")
            ok = ParseSeed(parser, s);
        else if (arg == "-WEBM")
            s.video.webm = true;
        else if (arg == "-MP4")
            s.video.mp4 = true;
        else if (arg == "-GIF")
            s.video.gif = true;
        else if (arg == "--fps")
            ok = ParseRange(parser, arg, 1, 240, s.video.framesPerSecond);
        else if (arg == "--size")
            ok = ParseSize(parser, arg, s.video.size);
        else if (arg == "--quiet")
            s.quiet = true;
        else if (arg == "--progress")
            s.forceProgress = true;
        // Stops at the first reported error and reads no further arguments; a repeated option
        // simply overwrites the earlier value.
        if (!ok)
            return 0;
    }
    return 1;
}

int CommonChecks(const Settings& s) {
    if (s.input.empty())
        return Report("Input location not specified.");
    // An FFmpeg pattern such as frames/%04d.png names no file itself.
    const bool pattern = s.mode == Mode::Generator && s.input.find('%') != std::string::npos;
    // The input may be a file or a folder, since exists() accepts both.
    if (!FolderExists(pattern ? Folder(s.input) : s.input))
        return Report("Input location does not exist: " + s.input);
    if (s.output.empty())
        return Report("Output location not specified.");
    const std::size_t slash = s.output.rfind('/');
    // A bare name with no slash is written in the working directory, so only outputs with a folder
    // part are checked.
    if (slash != std::string::npos && !FolderExists(Folder(s.output)))
        return Report("Invalid output location: the folder " + Folder(s.output) + " does not exist.");
    return 1;
}

int Start(std::vector<std::string>& args) {
    // The help needs no OpenGL and must work where there is none.
    if (HelpRequested(args)) {
        // The help names the program as it was called.
        sf::err() << HelpText(args.empty() ? "rux" : args[0]) << std::endl;
        return -1;
    }
    // The arguments are read before OpenGL is touched: a mistake in them, or a run with no
    // mode, is reported the same with or without a driver. The driver's own limits are
    // checked again once it is known.
    Settings settings;
    Limits limits;
    // Any argument error ends the run here with 0, before OpenGL is probed.
    if (ParseArguments(args, settings, limits) != 1)
        return 0;
    if (settings.mode == Mode::None) {
        // A missing input or output is reported ahead of the missing mode, and both cases return
        // 0.
        if (CommonChecks(settings) != 1)
            return 0;
        return Report("Tessly mode not specified.");
    }
    if (ProbeOpenGL(limits) != 1)
        return -1;
    // -P was only checked against the default limit while parsing; here 16384 passes parsing but
    // is rejected on a driver whose maximum is 8192.
    if (settings.resolutionX > limits.maxTextureSize || settings.resolutionY > limits.maxTextureSize)
        return Report("Render resolution must be between 1 and " + std::to_string(limits.maxTextureSize) +
                      " pixels on each axis.");
    // The evaluation shader holds one uniform vector per candidate.
    if (settings.mode == Mode::Generator && settings.evolutionCount > limits.maxEvolutionCount)
        return Report("Object evolution count must be at most " + std::to_string(limits.maxEvolutionCount) +
                      " with this OpenGL driver.");
    if (CommonChecks(settings) != 1)
        return 0;

    if (settings.mode == Mode::Rerender)
        return RunRerender(settings);
    if (settings.mode == Mode::Merger)
        return RunMerger(settings);
    // In generator mode the video runner takes inputs recognised as a video or numbered image
    // sequence, and the still-picture runner takes the rest.
    return tessly::IsVideoInput(settings.input) ? RunVideoGenerator(settings) : RunGenerator(settings);
}

} // namespace rux::CMDTools
