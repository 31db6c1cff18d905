// PulseAudio's stream runs on libpulse's threaded main loop: the server's requests for frames arrive on
// that loop's thread, which mixes straight into the server's shared memory. The loop's lock is the
// device lock, since every callback runs holding it.
//
// Resting: after ServerStreamRestAfterFrames of silence the stream is corked and its queued
// silence dropped, and the requests that follow go unanswered. The next sound uncorks it and fills
// the whole buffer at once, beginning with that sound. A note after a rest is therefore heard a
// little sooner than one in a running stream; a rest is long enough that this never shifts a
// rhythm.
#include "server_stream.h"

#include <pulse/pulseaudio.h>

#include <algorithm>

namespace {

struct ServerStreamState {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    pa_time_event* deadline = nullptr;  // ends the wait for a server that does not answer
    bool timedOut = false;              // the connection took longer than ServerConnectTimeoutSeconds
    bool resting = true;                // corked with nothing queued; it starts so
    bool refilling = false;             // uncorking: requests wait for the refill
    int silentFrames = 0;               // frames of silence mixed since the last sound
    size_t bufferBytes = 0;             // the whole buffer the server granted (its target length)
    int requestFrames = 0;              // what the server asks for at a time, as granted
};

ServerStreamState Server;

void SignalWaiter() { pa_threaded_mainloop_signal(Server.loop, 0); }
void OnContextState(pa_context*, void*) { SignalWaiter(); }
void OnStreamState(pa_stream*, void*) { SignalWaiter(); }

void OnConnectTimeout(pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void*) {
    Server.timedOut = true;
    Server.deadline = nullptr;
    api->time_free(event);
    SignalWaiter();
}

void Release(pa_operation* operation) {
    if (operation != nullptr) pa_operation_unref(operation);
}

// Mixes bytes' worth of frames into the server's memory and queues them.
void Fill(pa_stream* stream, size_t bytes) {
    while (bytes >= AudioFrameBytes) {
        void* data = nullptr;
        size_t size = bytes;
        if (pa_stream_begin_write(stream, &data, &size) != 0 || data == nullptr) return;
        size = std::min(size, bytes);
        size -= size % AudioFrameBytes;
        if (size == 0) {
            pa_stream_cancel_write(stream);
            return;
        }
        const int frames = int(size / AudioFrameBytes);
        const bool sounded = AudioRender(static_cast<float*>(data), frames);
        Server.silentFrames = sounded ? 0 : Server.silentFrames + frames;
        if (pa_stream_write(stream, data, size, nullptr, 0, PA_SEEK_RELATIVE) != 0) return;
        bytes -= size;
    }
}

void Rest(pa_stream* stream) {
    Server.resting = true;
    Release(pa_stream_cork(stream, 1, nullptr, nullptr));
    Release(pa_stream_flush(stream, nullptr, nullptr));
}

void OnRequest(pa_stream* stream, size_t bytes, void*) {
    if (Server.resting || Server.refilling) return;
    Fill(stream, bytes);
    if (Server.silentFrames >= ServerStreamRestAfterFrames) Rest(stream);
}

// Once the server has uncorked: the buffer is refilled whole, starting with the sound that woke
// it. Waiting for the server's answer also gives the frame that started the sound time to send
// the rest of its commands.
void Refill(pa_stream* stream, int, void*) {
    Server.refilling = false;
    Fill(stream, Server.bufferBytes);
}

bool Ready(pa_context_state_t state) { return state == PA_CONTEXT_READY; }
bool Failed(pa_context_state_t state) { return !PA_CONTEXT_IS_GOOD(state); }
bool Ready(pa_stream_state_t state) { return state == PA_STREAM_READY; }
bool Failed(pa_stream_state_t state) { return !PA_STREAM_IS_GOOD(state); }

// Waits on the loop (its lock held) until the object is ready; false if it failed or timed out.
template <typename Object, typename State>
bool WaitUntilReady(Object* object, State (*stateOf)(const Object*)) {
    for (;;) {
        const State state = stateOf(object);
        if (Ready(state)) return true;
        if (Failed(state) || Server.timedOut) return false;
        pa_threaded_mainloop_wait(Server.loop);
    }
}

bool Connect() {
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(Server.loop);
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, ServerStreamName());
    Server.context = pa_context_new_with_proplist(api, ServerStreamName(), properties);
    pa_proplist_free(properties);
    if (Server.context == nullptr) return false;
    pa_context_set_state_callback(Server.context, OnContextState, nullptr);
    if (pa_context_connect(Server.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) != 0) return false;
    struct timeval deadline;
    pa_timeval_add(pa_gettimeofday(&deadline), pa_usec_t(ServerConnectTimeoutSeconds) * PA_USEC_PER_SEC);
    Server.deadline = api->time_new(api, &deadline, OnConnectTimeout, nullptr);
    return WaitUntilReady(Server.context, pa_context_get_state);
}

bool OpenStream() {
    const pa_sample_spec format = {PA_SAMPLE_FLOAT32NE, uint32_t(AudioRequestRate), uint8_t(AudioChannels)};
    Server.stream = pa_stream_new(Server.context, ServerStreamName(), &format, nullptr);
    if (Server.stream == nullptr) return false;
    pa_stream_set_state_callback(Server.stream, OnStreamState, nullptr);
    pa_stream_set_write_callback(Server.stream, OnRequest, nullptr);
    pa_buffer_attr wanted;
    wanted.maxlength = uint32_t(-1);
    wanted.tlength = uint32_t(ServerStreamLatencyFrames * AudioFrameBytes);
    wanted.prebuf = uint32_t(-1);
    wanted.minreq = uint32_t(ServerStreamRequestFrames * AudioFrameBytes);
    wanted.fragsize = uint32_t(-1);
    // No timing updates are asked for: they would wake the program at rest.
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED);
    if (pa_stream_connect_playback(Server.stream, nullptr, &wanted, flags, nullptr, nullptr) != 0) return false;
    if (!WaitUntilReady(Server.stream, pa_stream_get_state)) return false;
    const pa_buffer_attr* granted = pa_stream_get_buffer_attr(Server.stream);
    Server.bufferBytes = granted->tlength - granted->tlength % AudioFrameBytes;
    Server.requestFrames = int(granted->minreq / AudioFrameBytes);
    return true;
}

void Close();

bool Open() {
    Server = ServerStreamState{};
    Server.loop = pa_threaded_mainloop_new();
    if (Server.loop == nullptr) return false;
    if (pa_threaded_mainloop_start(Server.loop) != 0) {
        pa_threaded_mainloop_free(Server.loop);
        Server.loop = nullptr;
        return false;
    }
    pa_threaded_mainloop_lock(Server.loop);
    const bool open = Connect() && OpenStream();
    if (Server.deadline != nullptr) pa_threaded_mainloop_get_api(Server.loop)->time_free(Server.deadline);
    Server.deadline = nullptr;
    pa_threaded_mainloop_unlock(Server.loop);
    if (!open) Close();
    return open;
}

int Rate() { return AudioRequestRate; }
int BufferFrames() { return Server.requestFrames; }
void Start() {}  // the stream starts resting and wakes with the first sound
void Lock() { pa_threaded_mainloop_lock(Server.loop); }
void Unlock() { pa_threaded_mainloop_unlock(Server.loop); }

void SoundStarted() {
    pa_threaded_mainloop_lock(Server.loop);
    if (Server.resting) {
        Server.resting = false;
        Server.refilling = true;
        Release(pa_stream_cork(Server.stream, 0, Refill, nullptr));
    }
    Server.silentFrames = 0;
    pa_threaded_mainloop_unlock(Server.loop);
}

void Close() {
    if (Server.loop == nullptr) return;
    pa_threaded_mainloop_lock(Server.loop);
    if (Server.stream != nullptr) {
        pa_stream_set_write_callback(Server.stream, nullptr, nullptr);
        pa_stream_disconnect(Server.stream);
        pa_stream_unref(Server.stream);
    }
    if (Server.context != nullptr) {
        pa_context_disconnect(Server.context);
        pa_context_unref(Server.context);
    }
    pa_threaded_mainloop_unlock(Server.loop);
    pa_threaded_mainloop_stop(Server.loop);
    pa_threaded_mainloop_free(Server.loop);
    Server = ServerStreamState{};
}

}  // namespace

const AudioDevice PulseAudioStream = {Open, Rate, BufferFrames, Start, Lock, Unlock, Close, SoundStarted};
