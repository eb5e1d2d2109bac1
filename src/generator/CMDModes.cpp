/*
 * Runs the three command-line jobs once the arguments are checked. The generator drives a RUXtyu
 * job to its end, then writes SVG and video exports from its results. Re-rendering draws a loaded
 * frame file into a render texture of the chosen size and saves it as PNG. Merging joins the frame
 * files a datasheet lists into one .tyv. Re-rendering with a video format, and merging with one,
 * both hand over to RunVideoExport, which reads a file back into video. Each runner returns 1 on
 * success and -1 after a written failure, and RunGenerator and RunMerger return 0 for a missing
 * setting.
 */
#include "generator/CMDTools.hpp"

#include "Tessly.hpp"
#include "generator/Datasheet.hpp"
#include "generator/Merger.hpp"
#include "generator/RUXtyu.hpp"
#include "generator/VideoSave.hpp"
#include "generator/SvgExport.hpp"
#include "generator/VideoExport.hpp"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/System/Err.hpp>
#include <SFML/System/FileInputStream.hpp>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <ostream>
#include <sstream>

namespace rux::CMDTools {

namespace {
// Writes the progress of a video export when progress is wanted.
tessly::VideoProgress VideoProgressFor(const Settings& s) {
    if (!ShowProgress(s))
        return {};
    // Each call rewrites the same terminal line, because ProgressLine ends with a carriage return,
    // and flushes so the line shows at once.
    return [](int done, int total) { sf::err() << ProgressLine(done, total) << std::flush; };
}

// Names the texture in the settings log; the static string lets both branches return a reference
// that stays valid after the call.
const std::string& TextureName(const Settings& s) {
    static const std::string defaultSquares = "[Default squares]";
    return s.texture.empty() ? defaultSquares : s.texture;
}
} // namespace

// Draws a 20-character bar from placed/total: 500 of 1000 gives f = 0.5, ten '=' and ten spaces,
// then "50% Count: 500 / 1000". The clamp keeps the bar within 20 characters when placed is above
// total or negative, and the trailing '\r' lets the next line overwrite this one.
std::string ProgressLine(int placed, int total) {
    const float f = float(placed) / float(total);
    const int bars = std::clamp(static_cast<int>(20.f * f), 0, 20);
    std::ostringstream line;
    line << '[' << std::string(bars, '=') << std::string(20 - bars, ' ') << "] " << 100.f * f << "% Count: " << placed
         << " / " << total << '\r';
    return line.str();
}

int RunGenerator(const Settings& s) {
    // With no export format nothing would be written, so this counts as a missing setting (0), not
    // a failure.
    if (!s.exportPng && !s.exportTyu && !s.exportSvg && !s.video.any()) {
        sf::err() << "Export file format not specified." << std::endl;
        return 0;
    }
    sf::Image shape;
    if (!LoadShape(s, shape))
        return -1;

    // Without --seed the current time seeds the job, so runs differ; the seed is logged so a run
    // can be repeated with --seed.
    const std::uint32_t seed = s.seedGiven ? s.seed : static_cast<std::uint32_t>(std::time(nullptr));
    std::ostream& out = Log(s);
    out << "Tessly Generator settings: " << std::endl
        << "Input image location: " << s.input << std::endl
        << "Output image location: " << s.output << std::endl
        << "Texture: " << TextureName(s) << std::endl
        << "Shape count: " << s.shapeCount << std::endl
        << "Export as: " << (s.exportPng ? ".png " : "") << (s.exportTyu ? ".tyu " : "") << (s.exportSvg ? ".svg " : "")
        << (s.video.webm ? ".webm " : "") << (s.video.mp4 ? ".mp4 " : "") << (s.video.gif ? ".gif " : "") << std::endl
        << "Advanced settings: " << std::endl
        << "Shape min rotation: " << s.minRotation << std::endl
        << "Shape max rotation: " << s.maxRotation << std::endl
        << "Shape min size: " << s.minSize << std::endl
        << "Shape max size: " << s.maxSize << std::endl
        << "Object evolution count: " << s.evolutionCount << std::endl
        << "Object generation count: " << s.generationCount << std::endl
        << "Seed: " << seed << std::endl
        << std::endl;

    const bool constantRotation = s.minRotation == s.maxRotation;
    const bool constantSize = s.minSize == s.maxSize;
    // Bit 1 marks a fixed rotation and bit 2 a fixed size: rotations 0..0 with sizes 3..512 give
    // 1, and both fixed give 3.
    const unsigned flags = (constantRotation ? 1u : 0u) | (constantSize ? 2u : 0u);
    Tesslify::RUXtyu job(s.exportPng, s.exportTyu, s.evolutionCount, s.generationCount, {s.minRotation, s.maxRotation},
                         constantRotation, constantSize, seed);
    if (!job.Start(s.input, s.output, shape, s.shapeCount, s.minSize, s.maxSize, flags))
        return -1;

    sf::Clock total;
    sf::Clock sinceProgress;
    const bool progress = ShowProgress(s);
    bool ended = false;
    // Update(false) advances the job and returns true once it has ended; the loop has no other
    // exit.
    while (!ended) {
        ended = job.Update(false);
        // Progress is written at most every 100 ms so sf::err() is not flooded, and once more when
        // the job ends so the last line shows the final count.
        if (progress && (ended || sinceProgress.getElapsedTime() > sf::milliseconds(100))) {
            sf::err() << ProgressLine(job.shapesPlaced(), s.shapeCount) << std::flush;
            sinceProgress.restart();
        }
    }
    // written starts from the job's own write state; SVG and video failures below also clear it,
    // and the run returns 1 only if every write succeeded.
    bool written = !job.writeFailed();
    if (job.writeFailed() && s.exportPng)
        sf::err() << "\nFailed to write " << s.output << ".png" << std::endl;
    // The SVG gets the shape image only when -T gave a texture; with the default white square
    // nullptr is passed.
    if (s.exportSvg &&
        !tessly::SaveSvg(job.results(), job.imageSize(), s.output + ".svg", s.texture.empty() ? nullptr : &shape)) {
        sf::err() << "\nFailed to write " << s.output << ".svg" << std::endl;
        written = false;
    }
    if (s.video.any()) {
        sf::Texture texture;
        // If the texture cannot be loaded from the image, the video is built without it rather
        // than failing.
        const bool textured = !s.texture.empty() && texture.loadFromImage(shape);
        tessly::FrameData frame;
        frame.width = job.imageSize().x;
        frame.height = job.imageSize().y;
        // The frame body is built from the job's results at the picture size, and ExportBuildUp
        // renders the video from it.
        frame.body = tessly::ToFrameBody(job.results(), job.imageSize(), 0);
        std::string why;
        if (!tessly::ExportBuildUp(frame, textured ? &texture : nullptr, s.output, s.video, why)) {
            sf::err() << "\nFailed to write the video " << why << std::endl;
            written = false;
        }
    }
    // The extra newline moves past the progress line left open by its carriage return.
    out << (progress ? "\n\n" : "\n") << "Finished in " << total.getElapsedTime().asSeconds() << " seconds."
        << std::endl;
    return written ? 1 : -1;
}

namespace {
// A .tyu as its build-up, or a .tyv frame by frame, into the video files asked for.
int RunVideoExport(const Settings& s) {
    sf::Clock clock;
    sf::Texture texture;
    const sf::Texture* shape = nullptr;
    // Unlike the generator's video path, a texture that cannot be loaded is an error here,
    // reported before the input is read.
    if (!s.texture.empty()) {
        if (!texture.loadFromFile(s.texture))
            return Failure("Cannot load the shape texture " + s.texture + ".");
        shape = &texture;
    }
    std::string why;
    // ExportFile reads the input file itself; on failure why holds the reason.
    const bool done = tessly::ExportFile(s.input, shape, s.output, s.video, why, VideoProgressFor(s));
    // Ends the progress line whether or not the export succeeded, so the next message starts on a
    // fresh line.
    if (ShowProgress(s))
        sf::err() << std::endl;
    if (!done)
        return Failure(why);
    Log(s) << "Finished in " << clock.getElapsedTime().asSeconds() << " seconds." << std::endl;
    return 1;
}
} // namespace

int RunRerender(const Settings& s) {
    sf::Clock clock;
    // Any video format turns re-rendering into a video export, and the PNG settings below are then
    // unused.
    if (s.video.any())
        return RunVideoExport(s);
    std::ostream& out = Log(s);
    out << "Tessly Re-render settings: " << std::endl
        << "Input TYU file location: " << s.input << std::endl
        << "Output PNG location: " << s.output << std::endl
        << "Texture: " << TextureName(s) << std::endl
        << "PNG resolution: " << s.resolutionX << "x" << s.resolutionY << std::endl
        << "Antialiasing: x" << s.antialiasing << std::endl;

    tyu::Frame frame;
    sf::FileInputStream stream;
    if (!stream.open(s.input))
        return Failure("Cannot open the frame file " + s.input + ".");
    // A failed load with nothing read (no shapes and no width) is rejected; a partial load still
    // re-renders the shapes that were read.
    if (!frame.loadFromStream(stream)) {
        if (frame.getShapeCount() == 0 && frame.getWidth() == 0)
            return Failure("Not a readable frame file: " + s.input + ".");
        sf::err() << s.input << ": the frame file is cut short; re-rendering the " << frame.getShapeCount()
                  << " shapes it holds." << std::endl;
    }
    // Width and height are divisors in the scale below, so a zero size has to stop the run here.
    if (frame.getWidth() == 0 || frame.getHeight() == 0)
        return Failure("The frame file " + s.input + " has no picture size.");

    sf::Texture texture;
    // Here a texture that fails to load is skipped, and the frame is drawn without setTexture.
    if (!s.texture.empty() && texture.loadFromFile(s.texture))
        frame.setTexture(&texture);

    std::size_t count = frame.getShapeCount();
    // shapesToRender below 1 (default -1) keeps every shape; otherwise it caps the count, so 200
    // of 500 draws 200.
    if (s.shapesToRender >= 1)
        count = std::min<std::size_t>(count, static_cast<std::size_t>(s.shapesToRender));
    out << "Shapes to re-render: " << count << std::endl;

    sf::RenderTexture target;
    sf::ContextSettings settings;
    settings.antialiasingLevel = static_cast<unsigned>(s.antialiasing);
    if (!target.create(static_cast<unsigned>(s.resolutionX), static_cast<unsigned>(s.resolutionY), settings))
        return Failure("Cannot create a render texture of " + std::to_string(s.resolutionX) + "x" +
                       std::to_string(s.resolutionY) + " pixels.");
    target.clear(sf::Color::Black);
    sf::RenderStates states(sf::BlendAlpha);
    // Maps frame coordinates onto the output: a 640x360 frame rendered at 1280x720 gets a scale of
    // 2 on both axes, and unequal ratios stretch the picture.
    states.transform.scale(float(s.resolutionX) / float(frame.getWidth()),
                           float(s.resolutionY) / float(frame.getHeight()));
    frame.drawShapes(target, states, count);
    // display() finishes drawing into the texture before its pixels are copied out.
    target.display();
    if (!target.getTexture().copyToImage().saveToFile(s.output + ".png"))
        return Failure("Failed to write " + s.output + ".png");
    out << "Finished in " << clock.getElapsedTime().asSeconds() << " seconds." << std::endl;
    return 1;
}

int RunMerger(const Settings& s) {
    // -C is checked to 1..65535 when given, so a negative count means it was never set.
    if (s.frameCount < 0) {
        sf::err() << "Frame count not specified." << std::endl;
        return 0;
    }
    std::ostream& out = Log(s);
    const bool progress = ShowProgress(s);
    out << "Tessly Video merger settings: " << std::endl
        << "Input TYU datasheet location: " << s.input << std::endl
        << "Output TYV location: " << s.output << std::endl
        << std::endl;

    std::vector<std::string> lines;
    if (!tessly::LoadDatasheet(s.input, lines))
        return Failure("Cannot read the datasheet " + s.input + ".");
    // The datasheet is cut or padded to exactly frameCount lines; padded lines are empty strings,
    // which the skipped handler reports as empty datasheet lines.
    lines.resize(static_cast<std::size_t>(s.frameCount));

    tessly::MergeListener listener;
    if (progress)
        listener.progress = [](std::size_t i, std::size_t total) {
            sf::err() << i << "/" << total << "\r" << std::flush;
        };
    // Skips go straight to sf::err(), so they are written even with --quiet.
    listener.skipped = [&](std::size_t i, const std::string& path, const std::string& why) {
        if (path.empty())
            sf::err() << "Frame " << i << " skipped: line " << i << " of the datasheet is empty." << std::endl;
        else
            sf::err() << "Frame " << i << " skipped: " << path << " " << why << "." << std::endl;
    };
    const std::string video = s.output + ".tyv";
    const tessly::MergeReport report = tessly::MergeFrames(lines, video, listener);
    if (progress)
        sf::err() << std::endl;
    // Only an output that cannot be opened fails the merge; skipped frames alone do not.
    if (!report.opened)
        return Failure("Cannot write " + video + ".");
    out << "Merged " << report.written << " of " << s.frameCount << " frames into " << video << "." << std::endl;
    // One merged frame is enough for success even if others were skipped; zero is a failure.
    if (report.written == 0)
        return Failure("No frame could be merged.");
    if (s.video.any()) {
        // The export reads the new .tyv back, so the input is replaced by its path, and the
        // export's result becomes this mode's result.
        Settings exported = s;
        exported.input = video;
        return RunVideoExport(exported);
    }
    return 1;
}

} // namespace rux::CMDTools
