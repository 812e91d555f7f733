// How often a pixel of the picture flashes, by WCAG 2.3.1's general flash definition: a
// pair of opposing changes in relative luminance of 0.1 or more, the darker side below
// 0.8. Worked out from the program's own palette code, with no display: for each of many
// random palettes (each seed's generatePalette), the palette goes through uploadPaletteRange
// into the display's 6-bit levels, as the screen shows it, and rotatePalette turns it
// frame after frame. One pixel's luminance is sampled at each refresh of the screen, or
// at every frame for the frame rate itself; which pixel does not matter, since every index
// shows the same cycle of entries, each from its own place in it.
//
//   flash_rate [--palettes N] [--seconds S] [--frame-rate F] [--refresh R]...
//
// Prints, for each sampling rate, the flashes per second over the palettes: median, 10th
// and 90th percentiles, least, most, and how many palettes pass WCAG's limit of 3 a second.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/flash_count.h"
#include "demo/palette.h"
#include "platform/core/clock_random.h"
#include "platform/core/page_convert.h"
#include "platform/display.h"

namespace {

// What uploadPaletteRange sends, as the screen shows it: six bits a component.
PaletteTable gShown;

double linear(std::uint8_t component) {
    const double value = component / 255.0;
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double relativeLuminance(const std::uint8_t* rgb) {
    return 0.2126 * linear(rgb[0]) + 0.7152 * linear(rgb[1]) + 0.0722 * linear(rgb[2]);
}

struct Figures {
    double median, tenth, ninetieth, least, most;
    int aboveLimit;
};

Figures summarise(std::vector<double> rates) {
    std::sort(rates.begin(), rates.end());
    const auto above = std::count_if(rates.begin(), rates.end(), [](double rate) { return rate > 3; });
    const auto at = [&](double fraction) { return rates[static_cast<std::size_t>(fraction * (rates.size() - 1))]; };
    return Figures{at(0.5), at(0.1), at(0.9), rates.front(), rates.back(), static_cast<int>(above)};
}

} // namespace

// The display this tool stands in for: only the palette, and only as shown.
void setPaletteEntry(std::int32_t index, std::int32_t red, std::int32_t green, std::int32_t blue) {
    gShown.bytes[3 * index + 0] = levelIntensity(paletteLevel(red));
    gShown.bytes[3 * index + 1] = levelIntensity(paletteLevel(green));
    gShown.bytes[3 * index + 2] = levelIntensity(paletteLevel(blue));
}

int main(int argc, char** argv) {
    int palettes = 1000;
    double seconds = 10;
    double frameRate = 900;
    std::vector<double> refreshes;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (i + 1 < argc && argument == "--palettes") {
            palettes = std::atoi(argv[++i]);
        } else if (i + 1 < argc && argument == "--seconds") {
            seconds = std::atof(argv[++i]);
        } else if (i + 1 < argc && argument == "--frame-rate") {
            frameRate = std::atof(argv[++i]);
        } else if (i + 1 < argc && argument == "--refresh") {
            refreshes.push_back(std::atof(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: flash_rate [--palettes N] [--seconds S] [--frame-rate F] [--refresh R]...\n");
            return 2;
        }
    }
    if (refreshes.empty()) {
        refreshes = {60, 100};
    }
    std::vector<double> rates = {frameRate};  // every frame seen
    rates.insert(rates.end(), refreshes.begin(), refreshes.end());

    const long frames = std::lround(seconds * frameRate);
    std::vector<std::vector<double>> perRate(rates.size());
    for (int seed = 1; seed <= palettes; ++seed) {
        PaletteTable table{};
        ScratchTable scratch{};
        seedRandom(seed);
        generatePalette(table);
        std::vector<std::vector<double>> samples(rates.size());
        std::vector<double> nextSample(rates.size(), 0);
        for (long frame = 0; frame < frames; ++frame) {
            uploadPaletteRange(table, 1, 1);  // the one pixel's entry: index 1, as shown
            const double luminance = relativeLuminance(gShown.bytes + 3);
            for (std::size_t r = 0; r < rates.size(); ++r) {
                // A refresh shows the palette as the last frame before it left it.
                if (frame >= nextSample[r]) {
                    samples[r].push_back(luminance);
                    nextSample[r] += frameRate / rates[r];
                }
            }
            rotatePalette(table, scratch);
        }
        for (std::size_t r = 0; r < rates.size(); ++r) {
            perRate[r].push_back(flashesIn(samples[r]) / seconds);
        }
    }
    std::printf("palettes %d seconds %.0f frame_rate %.0f\n", palettes, seconds, frameRate);
    for (std::size_t r = 0; r < rates.size(); ++r) {
        const Figures figures = summarise(perRate[r]);
        std::printf("%s %.0f Hz: flashes per second median %.1f, 10th to 90th percentile %.1f to %.1f, least %.1f, "
                    "most %.1f; above 3 a second: %d of %d\n",
                    r == 0 ? "every frame" : "refresh", rates[r], figures.median, figures.tenth, figures.ninetieth,
                    figures.least, figures.most, figures.aboveLimit, palettes);
    }
}
