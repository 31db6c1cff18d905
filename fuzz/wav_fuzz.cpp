// Any bytes as an instrument sample: TSound::Load gives a sound or nothing, the same for both
// load flags, and a sound it gives plays, once and looped, at low and high rates, into finite
// samples within the mixer's range. Never a crash, a hang or a runaway allocation.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fuzz_folder.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

const char* const SAMPLE_PATH = "inst/fuzz.wav";
constexpr int RENDER_FRAMES = 512;
constexpr float LOWEST_RATE = 0.5f;
constexpr float HIGHEST_RATE = 2.996f;  // the highest pitch factor a note can ask for
constexpr float PAN_LEFT = -1.0f;
constexpr float LIMIT = 1.0f;  // the mixer's output never goes past full scale

void Fail(const char* what) {
    std::fprintf(stderr, "wav fuzz: %s\n", what);
    std::abort();
}

void ExpectPlayableOutput() {
    const std::vector<float> out = HeadlessRenderAudio(RENDER_FRAMES);
    if (out.size() != static_cast<size_t>(RENDER_FRAMES) * 2) Fail("the mixer rendered a wrong number of samples");
    for (float sample : out) {
        if (!std::isfinite(sample)) Fail("the mixer produced a sample that is not a finite number");
        if (std::fabs(sample) > LIMIT) Fail("the mixer produced a sample beyond full scale");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartFuzzTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteInputFile(SAMPLE_PATH, data, size);
    const std::shared_ptr<TSound> once = TSound::Load(SAMPLE_PATH, TSound::FLAG_ONCE);
    const std::shared_ptr<TSound> loop = TSound::Load(SAMPLE_PATH, TSound::FLAG_LOOP);
    if ((once == nullptr) != (loop == nullptr)) Fail("the load flags changed whether the file reads");
    if (!once) return 0;
    if (!once->data || !loop->data) Fail("a loaded sound has no sample data");
    if (once->looping || !loop->looping) Fail("the load flags did not set looping");

    // A drum hit at its own pitch, and a looped note bent low then high, panned hard left.
    TSound::Play(once, nullptr);
    const std::shared_ptr<TChannel> channel = TAudioDriver::AllocChannel();
    TChannel::SetRate(channel.get(), LOWEST_RATE);
    TChannel::SetPan(channel.get(), PAN_LEFT);
    TSound::Play(loop, channel);
    ExpectPlayableOutput();
    TChannel::SetRate(channel.get(), HIGHEST_RATE);
    ExpectPlayableOutput();
    TChannel::Stop(channel.get());
    ExpectPlayableOutput();

    HeadlessReset();
    return 0;
}
