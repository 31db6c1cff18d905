// PulseAudio's stream runs on libpulse's threaded main loop: the server's requests for frames arrive on
// that loop's thread, which mixes straight into the server's shared memory. The loop's lock is the
// device lock, since every callback runs holding it.
//
// Resting: after SERVER_STREAM_REST_AFTER_FRAMES of silence the stream is corked and its queued
// silence dropped, and the requests that follow go unanswered. The next sound uncorks it and fills
// the whole buffer at once, beginning with that sound. A note after a rest is therefore heard a
// little sooner than one in a running stream; a rest is long enough that this never shifts a
// rhythm.
//
// A lost server: once the stream has opened, a connection or stream that fails is dropped and made
// anew every SERVER_RETRY_MILLIS, all on the loop's thread, until the server answers again.
#include "server_stream.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr const char* STREAM_NAME = "PulseAudio";

struct PulseState {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    // At start-up the end of the wait for a server that does not answer; later the next try to
    // find a lost server.
    pa_time_event* timer = nullptr;
    bool timedOut = false;     // the connection took longer than SERVER_CONNECT_TIMEOUT_SECONDS
    bool opened = false;       // the first connection is made: from then on a lost server is looked for
    bool ready = false;        // the stream takes frames (false while the server is lost)
    bool resting = true;       // corked with nothing queued; it starts so, and comes back so
    bool refilling = false;    // waking: requests wait until the sound is written
    int silentFrames = 0;      // frames of silence mixed since the last sound
    size_t bufferBytes = 0;    // the whole buffer the server granted (its target length)
    size_t requestBytes = 0;   // what it asks for at a time, as granted
    bool knowsServer = false;  // which server answered is known, and so latencyFrames
    int latencyFrames = SERVER_STREAM_LATENCY_FRAMES;  // the latency to ask this server for
};

// The open stream, for the device's functions; every callback is handed it as its data instead.
PulseState* Opened = nullptr;

PulseState& StateOf(void* data) { return *static_cast<PulseState*>(data); }

void Release(pa_operation* operation) {
    if (operation != nullptr) pa_operation_unref(operation);
}

std::string ServerError(const PulseState& server) { return pa_strerror(pa_context_errno(server.context)); }

// Mixes bytes' worth of frames into the server's memory and queues them: the first at offset
// bytes from where seek says, the rest after it.
void Fill(PulseState& server, size_t bytes, int64_t offset = 0, pa_seek_mode_t seek = PA_SEEK_RELATIVE) {
    RaiseMixingThread();
    while (bytes >= AUDIO_FRAME_BYTES) {
        void* data = nullptr;
        size_t size = bytes;
        if (pa_stream_begin_write(server.stream, &data, &size) != 0 || data == nullptr) return;
        size = std::min(size, bytes);
        size -= size % AUDIO_FRAME_BYTES;
        if (size == 0) {
            pa_stream_cancel_write(server.stream);
            return;
        }
        const int frames = int(size / AUDIO_FRAME_BYTES);
        const bool sounded = AudioRender(static_cast<float*>(data), frames);
        server.silentFrames = sounded ? 0 : server.silentFrames + frames;
        if (pa_stream_write(server.stream, data, size, nullptr, offset, seek) != 0) return;
        bytes -= size;
        offset = 0;
        seek = PA_SEEK_RELATIVE;
    }
}

// Corked with its buffer full of the silence that ended the sound. (Flushed, it would be refilled
// from empty on waking, and the server then skips the first hundred frames or so of the note.)
void Rest(PulseState& server) {
    server.resting = true;
    Release(pa_stream_cork(server.stream, 1, nullptr, nullptr));
}

void OnRequest(pa_stream*, size_t bytes, void* data) {
    PulseState& server = StateOf(data);
    if (server.resting || server.refilling || !server.ready) return;
    Fill(server, bytes);
    if (server.silentFrames >= SERVER_STREAM_REST_AFTER_FRAMES) Rest(server);
}

// Waking, still corked, once the server has answered (which also gives the frame that started
// the sound time to send the rest of its commands): the sound is written where a running stream
// would have put it, as far ahead of the server's read position as the running stream plays
// behind its writes on average (the buffer less half a request), over the silence queued at the
// rest, and only then is the stream uncorked. So the note is heard whole and on the beat.
void WriteThenUncork(pa_stream*, int, void* data) {
    PulseState& server = StateOf(data);
    server.refilling = false;
    if (!server.ready) return;
    const size_t ahead = server.bufferBytes - server.requestBytes / 2;
    Fill(server, server.bufferBytes - ahead, int64_t(ahead), PA_SEEK_RELATIVE_ON_READ);
    Release(pa_stream_cork(server.stream, 0, nullptr, nullptr));
}

void Uncork(PulseState& server) {
    server.refilling = true;
    Release(pa_stream_update_timing_info(server.stream, WriteThenUncork, &server));
}

bool Ready(pa_context_state_t state) { return state == PA_CONTEXT_READY; }
bool Failed(pa_context_state_t state) { return !PA_CONTEXT_IS_GOOD(state); }
bool Ready(pa_stream_state_t state) { return state == PA_STREAM_READY; }
bool Failed(pa_stream_state_t state) { return !PA_STREAM_IS_GOOD(state); }

// Disconnects and forgets the stream and the connection, without a word from their callbacks.
void Drop(PulseState& server) {
    server.ready = false;
    if (server.stream != nullptr) {
        pa_stream_set_state_callback(server.stream, nullptr, nullptr);
        pa_stream_set_write_callback(server.stream, nullptr, nullptr);
        pa_stream_disconnect(server.stream);
        pa_stream_unref(server.stream);
        server.stream = nullptr;
    }
    if (server.context != nullptr) {
        pa_context_set_state_callback(server.context, nullptr, nullptr);
        pa_context_disconnect(server.context);
        pa_context_unref(server.context);
        server.context = nullptr;
    }
}

void SetTimer(PulseState& server, pa_usec_t after, pa_time_event_cb_t callback) {
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(server.loop);
    struct timeval when;
    pa_timeval_add(pa_gettimeofday(&when), after);
    server.timer = api->time_new(api, &when, callback, &server);
}

void FreeTimer(PulseState& server) {
    if (server.timer != nullptr) pa_threaded_mainloop_get_api(server.loop)->time_free(server.timer);
    server.timer = nullptr;
}

void Reconnect(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data);

// The server went away or refused the stream: look for it again a little later.
void Lost(PulseState& server, const std::string& why) {
    if (server.ready) ReportServerStream(STREAM_NAME, "lost its server", why);
    server.ready = false;
    if (server.timer == nullptr) SetTimer(server, pa_usec_t(SERVER_RETRY_MILLIS) * PA_USEC_PER_MSEC, Reconnect);
}

void ReadGranted(PulseState& server) {
    const pa_buffer_attr* granted = pa_stream_get_buffer_attr(server.stream);
    server.bufferBytes = granted->tlength - granted->tlength % AUDIO_FRAME_BYTES;
    server.requestBytes = std::min(size_t(granted->minreq - granted->minreq % AUDIO_FRAME_BYTES), server.bufferBytes);
}

void OnStreamState(pa_stream* stream, void* data) {
    PulseState& server = StateOf(data);
    pa_threaded_mainloop_signal(server.loop, 0);
    if (!server.opened) return;
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (Failed(state)) return Lost(server, ServerError(server));
    if (!Ready(state) || server.ready) return;
    // Found again, and resting as a new stream does: the next sound wakes it.
    ReadGranted(server);
    server.ready = true;
    server.resting = true;
    ReportServerStream(STREAM_NAME, "found its server again");
}

bool NewStream(PulseState& server) {
    const pa_sample_spec format = {PA_SAMPLE_FLOAT32NE, uint32_t(AUDIO_REQUEST_RATE), uint8_t(AUDIO_CHANNELS)};
    server.stream = pa_stream_new(server.context, ServerStreamName(), &format, nullptr);
    if (server.stream == nullptr) return false;
    pa_stream_set_state_callback(server.stream, OnStreamState, &server);
    pa_stream_set_write_callback(server.stream, OnRequest, &server);
    pa_buffer_attr wanted;
    wanted.maxlength = uint32_t(-1);
    wanted.tlength = uint32_t(server.latencyFrames * AUDIO_FRAME_BYTES);
    wanted.prebuf = uint32_t(-1);
    wanted.minreq = uint32_t(SERVER_STREAM_REQUEST_FRAMES * AUDIO_FRAME_BYTES);
    wanted.fragsize = uint32_t(-1);
    // No timing updates are asked for: they would wake the program at rest.
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED);
    return pa_stream_connect_playback(server.stream, nullptr, &wanted, flags, nullptr, nullptr) == 0;
}

// PipeWire's PulseAudio service counts its graph's quantum into the latency a stream asks for,
// where PulseAudio keeps its sink's apart: the same buffer is asked for by a longer latency there.
bool OnPipeWire(const pa_server_info* info) {
    return info != nullptr && info->server_name != nullptr && std::strstr(info->server_name, "PipeWire") != nullptr;
}

void OnServerInfo(pa_context*, const pa_server_info* info, void* data) {
    PulseState& server = StateOf(data);
    server.latencyFrames = OnPipeWire(info) ? PIPEWIRE_PULSE_LATENCY_FRAMES : SERVER_STREAM_LATENCY_FRAMES;
    server.knowsServer = true;
    pa_threaded_mainloop_signal(server.loop, 0);
    if (server.opened && server.stream == nullptr && !NewStream(server)) Lost(server, ServerError(server));
}

bool AskWhichServer(PulseState& server) {
    server.knowsServer = false;
    pa_operation* asked = pa_context_get_server_info(server.context, OnServerInfo, &server);
    Release(asked);
    return asked != nullptr;
}

void OnContextState(pa_context* context, void* data) {
    PulseState& server = StateOf(data);
    pa_threaded_mainloop_signal(server.loop, 0);
    if (!server.opened) return;
    const pa_context_state_t state = pa_context_get_state(context);
    if (Failed(state)) return Lost(server, ServerError(server));
    if (Ready(state) && server.stream == nullptr && !AskWhichServer(server)) Lost(server, ServerError(server));
}

// PipeWire's PulseAudio service grants no request smaller than its own minimum (256 frames), and
// then holds the buffer at three of them. A client's property lowers that minimum; PulseAudio
// itself ignores it. (Its graph's quantum is left alone: lowered as well, the service drops
// sound on a busy machine.)
void AskForSmallRequests(pa_proplist* properties) {
    const std::string request = std::to_string(SERVER_STREAM_REQUEST_FRAMES) + "/" + std::to_string(AUDIO_REQUEST_RATE);
    pa_proplist_sets(properties, "pulse.min.req", request.c_str());
}

bool NewContext(PulseState& server) {
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, ServerStreamName());
    AskForSmallRequests(properties);
    server.context =
        pa_context_new_with_proplist(pa_threaded_mainloop_get_api(server.loop), ServerStreamName(), properties);
    pa_proplist_free(properties);
    if (server.context == nullptr) return false;
    pa_context_set_state_callback(server.context, OnContextState, &server);
    return pa_context_connect(server.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) == 0;
}

// On the loop's thread, a while after the server was lost: everything anew.
void Reconnect(pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* data) {
    PulseState& server = StateOf(data);
    api->time_free(event);
    server.timer = nullptr;
    Drop(server);
    if (!NewContext(server)) Lost(server, server.context ? ServerError(server) : "no connection made");
}

void OnConnectTimeout(pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* data) {
    PulseState& server = StateOf(data);
    server.timedOut = true;
    server.timer = nullptr;
    api->time_free(event);
    pa_threaded_mainloop_signal(server.loop, 0);
}

std::string NoAnswer() {
    return "the server did not answer within " + std::to_string(SERVER_CONNECT_TIMEOUT_SECONDS) + " s";
}

// Waits on the loop (its lock held) until the object is ready; false with the reason if it failed
// or timed out.
template <typename Object, typename State>
bool WaitUntilReady(PulseState& server, Object* object, State (*stateOf)(const Object*), std::string& report) {
    for (;;) {
        const State state = stateOf(object);
        if (Ready(state)) return true;
        if (Failed(state)) report = ServerError(server);
        if (server.timedOut) report = NoAnswer();
        if (Failed(state) || server.timedOut) return false;
        pa_threaded_mainloop_wait(server.loop);
    }
}

// Waits on the loop (its lock held) for the server's answer to AskWhichServer.
bool WaitUntilKnown(PulseState& server, std::string& report) {
    while (!server.knowsServer && !server.timedOut && !Failed(pa_context_get_state(server.context)))
        pa_threaded_mainloop_wait(server.loop);
    report = server.timedOut ? NoAnswer() : ServerError(server);
    return server.knowsServer;
}

bool Connect(PulseState& server, std::string& report) {
    SetTimer(server, pa_usec_t(SERVER_CONNECT_TIMEOUT_SECONDS) * PA_USEC_PER_SEC, OnConnectTimeout);
    if (!NewContext(server)) {
        report = server.context ? ServerError(server) : "no connection made";
        return false;
    }
    if (!WaitUntilReady(server, server.context, pa_context_get_state, report)) return false;
    if (!AskWhichServer(server)) {
        report = ServerError(server);
        return false;
    }
    if (!WaitUntilKnown(server, report)) return false;
    if (!NewStream(server)) {
        report = ServerError(server);
        return false;
    }
    if (!WaitUntilReady(server, server.stream, pa_stream_get_state, report)) return false;
    ReadGranted(server);
    const pa_buffer_attr* granted = pa_stream_get_buffer_attr(server.stream);
    report = "buffer " + std::to_string(granted->tlength / AUDIO_FRAME_BYTES) + " frames, asked for " +
             std::to_string(granted->minreq / AUDIO_FRAME_BYTES) + " at a time";
    return true;
}

void Close();

bool Open(std::string& report) {
    Opened = new PulseState();
    PulseState& server = *Opened;
    server.loop = pa_threaded_mainloop_new();
    if (server.loop == nullptr || pa_threaded_mainloop_start(server.loop) != 0) {
        report = "no main loop";
        Close();
        return false;
    }
    pa_threaded_mainloop_lock(server.loop);
    const bool open = Connect(server, report);
    FreeTimer(server);
    server.opened = server.ready = open;
    pa_threaded_mainloop_unlock(server.loop);
    if (!open) Close();
    return open;
}

int Rate() { return AUDIO_REQUEST_RATE; }
void Start() {}  // the stream starts resting and wakes with the first sound
void Lock() { pa_threaded_mainloop_lock(Opened->loop); }
void Unlock() { pa_threaded_mainloop_unlock(Opened->loop); }

void Wake() {
    PulseState& server = *Opened;
    pa_threaded_mainloop_lock(server.loop);
    if (server.resting && server.ready) {
        server.resting = false;
        Uncork(server);
    }
    server.silentFrames = 0;
    pa_threaded_mainloop_unlock(server.loop);
}

void Close() {
    if (Opened == nullptr) return;
    PulseState& server = *Opened;
    if (server.loop != nullptr) {
        pa_threaded_mainloop_lock(server.loop);
        FreeTimer(server);
        Drop(server);
        pa_threaded_mainloop_unlock(server.loop);
        pa_threaded_mainloop_stop(server.loop);
        pa_threaded_mainloop_free(server.loop);
    }
    delete Opened;
    Opened = nullptr;
}

}  // namespace

const AudioDevice PULSE_AUDIO_STREAM = {.name = "PulseAudio's stream",
                                        .open = Open,
                                        .rate = Rate,
                                        .start = Start,
                                        .lock = Lock,
                                        .unlock = Unlock,
                                        .close = Close,
                                        .wake = Wake};
