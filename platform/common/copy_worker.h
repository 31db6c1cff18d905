// The band-limited copies of loaded sounds are made on one thread of the audio layer, so that a
// load costs the main thread only the decoding and copy 0. The thread starts when the first sound
// is queued and waits for more; each copy it finishes is published to the mixer as it is made
// (see TSoundData).
#pragma once

#include <memory>

struct TSoundData;

// Main thread: has the sound's missing copies made. A complete sound, or one already waiting or
// under way, is left as it is. Should no thread start, the copies are made here and now.
void QueueCopies(const std::shared_ptr<TSoundData>& sound);
// Main thread: returns once every queued sound has all its copies.
void FinishCopies();
// Main thread: forgets the sounds still waiting, lets the copy under way finish, and ends the
// thread; the next queued sound starts it again.
void StopCopyWorker();
