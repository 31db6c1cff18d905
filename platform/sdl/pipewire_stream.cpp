// PipeWire's native stream. The graph calls the mixer on PipeWire's realtime thread once per
// quantum, and the stream asks for a quantum of AUDIO_REQUEST_FRAMES, so a note is heard one or two
// quanta after it is typed. The realtime thread never waits: while the main thread holds the
// device lock it plays that quantum as silence and leaves the mixer alone.
//
// Resting: after SERVER_STREAM_REST_AFTER_FRAMES of silence the realtime thread asks the stream's own
// thread to make it inactive, so the graph stops calling it; the next sound makes it active again.
//
// A lost server: once the stream has opened, a stream that fails or is disconnected is destroyed
// and made anew every SERVER_RETRY_MILLIS on the stream's own thread, until the server answers.
#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include "server_stream.h"

namespace {

constexpr const char* STREAM_NAME = "PipeWire";
constexpr uint32_t FRAME_BYTES = AUDIO_FRAME_BYTES;
constexpr size_t FORMAT_BYTES = 1024;  // room for the one format the stream offers

struct PipeWireState {
    pw_thread_loop* loop = nullptr;
    pw_stream* stream = nullptr;
    spa_source* timer = nullptr;       // the next try to find a lost server
    std::mutex mixer;                  // the device lock: held by the main thread, tried by the graph's
    std::atomic<int> silentFrames{0};  // frames of silence mixed since the last sound
    // The rest is the loop's, read and written holding its lock.
    bool opened = false;      // the first connection is made: from then on a lost server is looked for
    bool ready = false;       // linked to a sink (false while the server is lost)
    bool destroying = false;  // the stream is being destroyed
    bool resting = true;      // inactive, not called by the graph; it starts so, and comes back so
    pw_stream_state state = PW_STREAM_STATE_UNCONNECTED;  // as last reported
    std::string error;                                    // the server's reason when the stream last failed
};

// The open stream, for the device's functions; every callback is handed it as its data instead.
PipeWireState* Opened = nullptr;

PipeWireState& StateOf(void* data) { return *static_cast<PipeWireState*>(data); }

bool Linked(pw_stream_state state) { return state == PW_STREAM_STATE_PAUSED || state == PW_STREAM_STATE_STREAMING; }
bool Failed(pw_stream_state state) { return state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED; }

// The server went away or refused the stream: look for it again a little later.
void Lost(PipeWireState& server, const std::string& why) {
    if (server.ready) ReportServerStream(STREAM_NAME, "lost its server", why);
    server.ready = false;
    timespec after{SERVER_RETRY_MILLIS / 1000, long(SERVER_RETRY_MILLIS % 1000) * 1000000L};
    pw_loop_update_timer(pw_thread_loop_get_loop(server.loop), server.timer, &after, nullptr, false);
}

void OnStateChanged(void* data, pw_stream_state, pw_stream_state state, const char* error) {
    PipeWireState& server = StateOf(data);
    server.state = state;
    if (error != nullptr) server.error = error;
    pw_thread_loop_signal(server.loop, false);
    if (!server.opened || server.destroying) return;  // before the first link, or its last events
    if (Failed(state)) return Lost(server, server.error);
    if (!Linked(state) || server.ready) return;
    // Found again, and resting as a new stream does: the next sound wakes it. (Made active from
    // here, the stream would be made inactive again by its own setup, which follows.)
    server.ready = true;
    server.resting = true;
    ReportServerStream(STREAM_NAME, "found its server again");
}

// On the stream's own thread, holding its lock: unless a sound came meanwhile.
int RestUnlessWoken(spa_loop*, bool, uint32_t, const void*, size_t, void* data) {
    PipeWireState& server = StateOf(data);
    if (server.stream != nullptr && !server.resting && server.silentFrames.load() >= SERVER_STREAM_REST_AFTER_FRAMES) {
        server.resting = true;
        pw_stream_set_active(server.stream, false);
    }
    return 0;
}

void Mix(PipeWireState& server, float* out, uint32_t frames) {
    std::unique_lock<std::mutex> mixer(server.mixer, std::try_to_lock);
    const bool sounded = mixer.owns_lock() && AudioRender(out, int(frames));
    if (!mixer.owns_lock()) std::memset(out, 0, size_t(frames) * FRAME_BYTES);
    if (sounded) {
        server.silentFrames.store(0);
        return;
    }
    const int before = server.silentFrames.fetch_add(int(frames));
    if (before < SERVER_STREAM_REST_AFTER_FRAMES && before + int(frames) >= SERVER_STREAM_REST_AFTER_FRAMES)
        pw_loop_invoke(pw_thread_loop_get_loop(server.loop), RestUnlessWoken, 0, nullptr, 0, false, &server);
}

void OnProcess(void* data) {
    RaiseMixingThread();
    PipeWireState& server = StateOf(data);
    pw_buffer* buffer = pw_stream_dequeue_buffer(server.stream);
    if (buffer == nullptr) return;
    spa_data& out = buffer->buffer->datas[0];
    if (out.data != nullptr) {
        uint32_t frames = out.maxsize / FRAME_BYTES;
        if (buffer->requested > 0) frames = std::min(frames, uint32_t(buffer->requested));
        Mix(server, static_cast<float*>(out.data), frames);
        out.chunk->offset = 0;
        out.chunk->stride = FRAME_BYTES;
        out.chunk->size = frames * FRAME_BYTES;
    }
    pw_stream_queue_buffer(server.stream, buffer);
}

const pw_stream_events EVENTS = [] {
    pw_stream_events events{};
    events.version = PW_VERSION_STREAM_EVENTS;
    events.state_changed = OnStateChanged;
    events.process = OnProcess;
    return events;
}();

pw_properties* StreamProperties() {
    const char* name = ServerStreamName();
    pw_properties* properties = pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback",
                                                  PW_KEY_APP_NAME, name, PW_KEY_NODE_NAME, name, nullptr);
    pw_properties_setf(properties, PW_KEY_NODE_LATENCY, "%d/%d", AUDIO_REQUEST_FRAMES, AUDIO_REQUEST_RATE);
    return properties;
}

// Makes the stream and asks for it to be linked, without waiting; false with the reason.
bool NewStream(PipeWireState& server, std::string& report) {
    server.state = PW_STREAM_STATE_UNCONNECTED;
    server.error.clear();
    server.stream = pw_stream_new_simple(pw_thread_loop_get_loop(server.loop), ServerStreamName(), StreamProperties(),
                                         &EVENTS, &server);
    if (server.stream == nullptr) {
        report = std::string("no stream made: ") + std::strerror(errno);
        return false;
    }
    uint8_t room[FORMAT_BYTES];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(room, sizeof room);
    spa_audio_info_raw format{};
    format.format = SPA_AUDIO_FORMAT_F32;
    format.rate = AUDIO_REQUEST_RATE;
    format.channels = AUDIO_CHANNELS;
    format.position[0] = SPA_AUDIO_CHANNEL_FL;
    format.position[1] = SPA_AUDIO_CHANNEL_FR;
    const spa_pod* params[] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &format)};
    const auto flags = pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                       PW_STREAM_FLAG_RT_PROCESS | PW_STREAM_FLAG_INACTIVE);
    const int result = pw_stream_connect(server.stream, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, params, 1);
    if (result == 0) return true;
    report = server.error.empty() ? std::strerror(-result) : server.error;
    return false;
}

// Waits (the loop's lock held) until the stream is linked to a sink: paused until the first sound
// makes it active.
bool WaitUntilLinked(PipeWireState& server, std::string& report) {
    timespec deadline;
    pw_thread_loop_get_time(server.loop, &deadline, int64_t(SERVER_CONNECT_TIMEOUT_SECONDS) * SPA_NSEC_PER_SEC);
    while (!Linked(server.state)) {
        if (server.state == PW_STREAM_STATE_ERROR) {
            report = server.error.empty() ? "the stream failed" : server.error;
            return false;
        }
        if (pw_thread_loop_timed_wait_full(server.loop, &deadline) != 0) {
            report = "the server did not answer within " + std::to_string(SERVER_CONNECT_TIMEOUT_SECONDS) + " s";
            return false;
        }
    }
    return true;
}

// The graph may still be calling the stream until pw_stream_destroy returns, so it is forgotten
// only then; its last events meanwhile are not a lost server.
void DestroyStream(PipeWireState& server) {
    if (server.stream == nullptr) return;
    server.destroying = true;
    pw_stream_destroy(server.stream);
    server.destroying = false;
    server.stream = nullptr;  // a rest asked for meanwhile finds it gone
}

// On the loop's thread, a while after the server was lost: the stream anew.
void Reconnect(void* data, uint64_t) {
    PipeWireState& server = StateOf(data);
    DestroyStream(server);
    std::string why;
    if (!NewStream(server, why)) Lost(server, why);
}

void Close();

bool Open(std::string& report) {
    pw_init(nullptr, nullptr);
    Opened = new PipeWireState();
    PipeWireState& server = *Opened;
    server.loop = pw_thread_loop_new("ostinade-sound", nullptr);
    if (server.loop == nullptr || pw_thread_loop_start(server.loop) != 0) {
        report = "no thread loop";
        Close();
        return false;
    }
    pw_thread_loop_lock(server.loop);
    server.timer = pw_loop_add_timer(pw_thread_loop_get_loop(server.loop), Reconnect, &server);
    const bool open = server.timer != nullptr && NewStream(server, report) && WaitUntilLinked(server, report);
    server.opened = server.ready = open;
    pw_thread_loop_unlock(server.loop);
    if (!open) Close();
    if (open) report = "asked for a quantum of " + std::to_string(AUDIO_REQUEST_FRAMES) + " frames";
    return open;
}

int Rate() { return AUDIO_REQUEST_RATE; }
void Start() {}  // the stream starts resting and wakes with the first sound
void Lock() { Opened->mixer.lock(); }
void Unlock() { Opened->mixer.unlock(); }

void Wake() {
    PipeWireState& server = *Opened;
    pw_thread_loop_lock(server.loop);
    server.silentFrames.store(0);
    if (server.resting && server.ready) {
        server.resting = false;
        pw_stream_set_active(server.stream, true);
    }
    pw_thread_loop_unlock(server.loop);
}

void Close() {
    if (Opened == nullptr) return;
    PipeWireState& server = *Opened;
    if (server.loop != nullptr) {
        pw_thread_loop_lock(server.loop);
        DestroyStream(server);
        if (server.timer != nullptr) pw_loop_destroy_source(pw_thread_loop_get_loop(server.loop), server.timer);
        pw_thread_loop_unlock(server.loop);
        pw_thread_loop_stop(server.loop);
        pw_thread_loop_destroy(server.loop);
    }
    delete Opened;
    Opened = nullptr;
    pw_deinit();
}

}  // namespace

const AudioDevice PIPEWIRE_STREAM = {.name = "PipeWire's stream",
                                     .open = Open,
                                     .rate = Rate,
                                     .start = Start,
                                     .lock = Lock,
                                     .unlock = Unlock,
                                     .close = Close,
                                     .wake = Wake};
