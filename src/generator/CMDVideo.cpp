/*
 * Runs the generator on each frame of a video input through a VideoJob. Every picture it produces
 * goes straight to the video encoders and to numbered PNGs, and frame bodies are collected in
 * memory for one .tyv saved at the end. The job is started once and stepped until it stops; the
 * encoders are opened on the first frame and finished after the last. It also counts the input
 * frames the job reports as unchanged and logs how much of the output still changed on them.
 */
#include "generator/CMDTools.hpp"

#include "generator/VideoExport.hpp"
#include "generator/VideoJob.hpp"
#include "generator/VideoSave.hpp"

#include <SFML/System/Clock.hpp>
#include <SFML/System/Err.hpp>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <ostream>

namespace rux::CMDTools {

namespace {
std::string Numbered(const std::string& output, int number) {
    char digits[16];
    // '%04d' pads to at least four digits: output "out" and frame 7 give "out-0007.png", and frame
    // 12345 gives "out-12345.png".
    std::snprintf(digits, sizeof digits, "%04d", number);
    return output + "-" + digits + ".png";
}
} // namespace

int RunVideoGenerator(const Settings& s) {
    if (s.exportSvg)
        return Failure("-SVG exports a picture; for a video input use -TYU, -PNG, -WEBM, -MP4 or -GIF.") + 1;
    if (!s.exportPng && !s.exportTyu && !s.video.any())
        return Failure("Export file format not specified.") + 1;
    sf::Image shape;
    if (!LoadShape(s, shape))
        return -1;

    tessly::VideoJobSettings job;
    job.evolutionCount = s.evolutionCount;
    job.generationCount = s.generationCount;
    job.rotationRange = {s.minRotation, s.maxRotation};
    job.shapeCount = s.shapeCount;
    job.minSize = s.minSize;
    job.maxSize = s.maxSize;
    job.frameFile = s.exportTyu;
    job.seed = s.seedGiven ? s.seed : static_cast<std::uint32_t>(std::time(nullptr));

    std::ostream& out = Log(s);
    out << "Tessly Generator settings (video): " << std::endl
        << "Input video location: " << s.input << std::endl
        << "Output location: " << s.output << std::endl
        << "Texture: " << (s.texture.empty() ? "[Default squares]" : s.texture) << std::endl
        << "Shape count per frame: " << s.shapeCount << std::endl
        << "Export as: " << (s.exportPng ? ".png " : "") << (s.exportTyu ? ".tyv " : "")
        << (s.video.webm ? ".webm " : "") << (s.video.mp4 ? ".mp4 " : "") << (s.video.gif ? ".gif " : "") << std::endl
        << "Object evolution count: " << s.evolutionCount << std::endl
        << "Object generation count: " << s.generationCount << std::endl
        << "Seed: " << job.seed << std::endl;

    tessly::VideoJob video;
    std::string why;
    // why carries the reason when the input cannot be started.
    if (!video.Start(s.input, job, shape, why))
        return Failure(why);

    sf::Clock clock;
    tessly::VideoOutputs outputs;
    std::vector<tessly::FrameBody> bodies;
    const bool progress = ShowProgress(s);
    const long long announced = video.announcedFrames();
    long long unchanged = 0;
    std::uint64_t changedOnUnchanged = 0;
    // Step returns false both at the normal end and on an error; why is empty only in the first
    // case, which is checked after the loop.
    while (video.Step(why)) {
        const int number = video.framesDone();
        if (number == 1) {
            // Encoders open on the first frame at the input's rate rounded to a whole number of at
            // least 1, so 29.97 gives 30; the logged rate prefers --fps when given.
            const int fps = std::max(1, int(std::lround(video.framesPerSecond())));
            if (s.video.any() && !outputs.open(s.output, s.video, video.size(), fps, why))
                return Failure("Failed to write the video " + why);
            out << "Frame size: " << video.size().x << "x" << video.size().y
                << ", frame rate: " << (s.video.framesPerSecond > 0 ? s.video.framesPerSecond : fps) << std::endl
                << std::endl;
        }
        if (s.video.any() && !outputs.write(video.picture(), why))
            return Failure("Failed to write the video " + why);
        if (s.exportPng && !video.picture().saveToFile(Numbered(s.output, number)))
            return Failure("Failed to write " + Numbered(s.output, number));
        if (s.exportTyu) {
            // A .tyv holds at most 65535 frames, so the run stops before the body that would
            // exceed it.
            if (bodies.size() == 65535)
                return Failure(s.output + ".tyv: a video holds at most 65535 frames.");
            bodies.push_back(video.body());
        }
        if (video.inputUnchanged()) {
            ++unchanged;
            changedOnUnchanged += video.outputChangedPixels();
        }
        if (progress) {
            if (announced > 0)
                sf::err() << ProgressLine(number, int(std::max<long long>(announced, number))) << std::flush;
            else
                sf::err() << "Frame " << number << "\r" << std::flush;
        }
    }
    if (progress)
        sf::err() << std::endl;
    if (!why.empty())
        return Failure(why);
    if (video.framesDone() == 0)
        return Failure(s.input + ": no frame could be read.");
    if (s.video.any() && !outputs.finish(why))
        return Failure("Failed to write the video " + why);
    if (s.exportTyu && !tessly::SaveVideo(bodies, video.size(), s.output + ".tyv"))
        return Failure("Failed to write " + s.output + ".tyv");

    const double pixels = double(video.size().x) * video.size().y;
    out << "Frames: " << video.framesDone() << "; unchanged input frames: " << unchanged;
    if (unchanged > 0)
        out << ", output pixels changed on them: " << 100.0 * double(changedOnUnchanged) / (pixels * double(unchanged))
            << "%";
    out << std::endl;
    if (s.video.any())
        out << "Written: " << outputs.describe() << std::endl;
    out << "Finished in " << clock.getElapsedTime().asSeconds() << " seconds." << std::endl;
    return 1;
}

} // namespace rux::CMDTools
