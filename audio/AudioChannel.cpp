/*
 * Implements each channel's sources, sinks and coders, with every operation under the channel's
 * own lock. Claim and CloseAll bound one call's use: they close every path, empty the stream-in
 * queue and move the claim number on. Opening a device is a locked check, then the open with no
 * lock held, then a locked install that is refused when the claim number has moved meanwhile. The
 * audio task polls ReadWaveIn, ReadStreamIn and PlaySpeech. Recording and playback buffers are
 * tracked by prepared and done flags and by serials, which give the order in which the device got
 * them.
 */
#include "audio/AudioChannel.h"

#include <algorithm>
#include <bit>
#include <new>
#include <utility>

CAudioChannel::CAudioChannel()
    : m_encoder(std::make_unique<SpeechEncoderState>())
    , m_decoder(std::make_unique<SpeechDecoderState>())
{
    // Both coders start from their reset state, the same state that EnableEncoder and
    // EnableDecoder bring back.
    SpeechEncoderReset(*m_encoder);
    SpeechDecoderReset(*m_decoder);
}

CAudioChannel::~CAudioChannel()
{
    // CloseAll's own closing object drops the devices after its lock guard is gone, so the devices
    // close with no lock held.
    CloseAll();
}

CAudioDevicesToClose::~CAudioDevicesToClose()
{
    CloseNow();
}

void CAudioDevicesToClose::CloseNow()
{
    // Each slot is emptied as it is dropped, so a second CloseNow, or the destructor after one,
    // drops nothing twice.
    for (std::unique_ptr<IAudioDevice>& d : m_devices)
        if (d) {
            d->Drop();
            d.reset();
        }
}

void CAudioDevicesToClose::Take(std::unique_ptr<IAudioDevice> device)
{
    // Taking a null device does nothing, so closing a path that holds no device costs nothing.
    if (!device)
        return;
    for (std::unique_ptr<IAudioDevice>& d : m_devices)
        if (!d) {
            d = std::move(device);
            return;
        }
    // Never more than a channel's two devices and two replaced ones.
    device->Drop();
}

void CAudioChannel::Claim(std::uint32_t callHandle)
{
    // Declared before the lock guard, so it is destroyed after it, and the old devices close once
    // the channel's lock is given up.
    CAudioDevicesToClose closing;
    CLockGuard lock(*this);
    CloseAllLocked(closing);
    // The owner is set only after the close; ClaimFree treats an owner of 0 as a free channel.
    m_owner = callHandle;
}

void CAudioChannel::CloseAll(CAudioDevicesToClose* closing)
{
    CAudioDevicesToClose own;
    CLockGuard lock(*this);
    // A caller's closing object lets the devices wait until the caller has given up its own locks,
    // such as a call record or the table.
    CloseAllLocked(closing != nullptr ? *closing : own);
    m_owner = 0;
}

void CAudioChannel::CloseAllLocked(CAudioDevicesToClose& closing)
{
    CloseWaveOutLocked(closing);
    CloseStreamOut();
    CloseWaveInLocked(closing);
    CloseStreamIn();
    // Blocks queued while the stream-in was off belong to the call that
    // queued them; left here they would go out in the channel's next call.
    EmptyQueue();
    // Any open still running for the earlier claim finds a different number when it installs, and
    // returns Superseded.
    ++m_claim;
}

std::uint32_t CAudioChannel::ClaimNumber()
{
    CLockGuard lock(*this);
    return m_claim;
}

void CAudioChannel::Close(AudioPath path, CAudioDevicesToClose* closing)
{
    CAudioDevicesToClose own;
    CAudioDevicesToClose& to = closing != nullptr ? *closing : own;
    CLockGuard lock(*this);
    switch (path) {
    case AudioPath::WaveOut:
        CloseWaveOutLocked(to);
        break;
    case AudioPath::StreamOut:
        CloseStreamOut();
        break;
    case AudioPath::WaveIn:
        CloseWaveInLocked(to);
        break;
    case AudioPath::StreamIn:
        CloseStreamIn();
        break;
    }
}

bool CAudioChannel::CarriesOnly(AudioPath path)
{
    CLockGuard lock(*this);
    // Each path other than the one asked about must be closed. For example, CarriesOnly(WaveIn)
    // with a wave-out device open is false, whatever wave-in is doing.
    return (path == AudioPath::WaveOut || m_waveOutDevice == kNoAudioDevice)
        && (path == AudioPath::StreamOut || m_streamOut != kStreamOn)
        && (path == AudioPath::WaveIn || m_waveInDevice == kNoAudioDevice)
        && (path == AudioPath::StreamIn || m_streamIn != kStreamOn);
}

AudioPathResult CAudioChannel::OpenWaveIn(std::uint32_t device)
{
    // The claim is read under its own lock, so a new claim made before the open's first check
    // gives Superseded.
    return OpenWaveIn(device, ClaimNumber());
}

AudioPathResult CAudioChannel::OpenWaveIn(std::uint32_t device, std::uint32_t claim)
{
    CAudioDevicesToClose closing;
    {
        CLockGuard lock(*this);
        // The channel's devices belong to another claim now: leave them.
        if (m_claim != claim)
            return AudioPathResult::Superseded;
        // The old wave-in is closed and the encoder reset before the device checks. A NoSuchDevice
        // result, kNoAudioDevice included, still leaves wave-in closed.
        CloseWaveInLocked(closing);
        SpeechEncoderReset(*m_encoder);
        if (m_devices == nullptr || device == kNoAudioDevice)
            return AudioPathResult::NoSuchDevice;
    }
    // The close of the device before and the open with no lock held.
    std::unique_ptr<IAudioDevice> opened;
    // The old device is dropped before the new one opens, both unlocked, so the audio task's 5 ms
    // polls are not held up.
    closing.CloseNow();
    opened = m_devices->OpenWaveIn(device);
    if (!opened)
        return AudioPathResult::DeviceFailed;
    CLockGuard lock(*this);
    // The claim may have moved while no lock was held. The new device then goes to closing, which
    // drops it after this guard is released.
    if (m_claim != claim) {
        closing.Take(std::move(opened));
        return AudioPathResult::Superseded;
    }
    // Another open of this channel's wave-in that ended first gives way.
    CloseWaveInLocked(closing);
    m_waveIn = std::move(opened);
    // All buffers go to the device at once with rising serials, so CollectRecordings fills them in
    // index order. For example, a serial counter of 10 gives serials 10 to 13.
    for (std::size_t k = 0; k < kDeviceBuffers; ++k) {
        m_recording[k].prepared = true;
        m_recording[k].done = false;
        m_recording[k].serial = m_recordingSerial++;
    }
    m_waveInDevice = device;
    return AudioPathResult::Ok;
}

void CAudioChannel::CloseWaveIn()
{
    CAudioDevicesToClose closing;
    CLockGuard lock(*this);
    CloseWaveInLocked(closing);
}

// Dropped at once, never waited for: a broken device would hold whoever
// waits for its buffers for as long as it wants.
void CAudioChannel::CloseWaveInLocked(CAudioDevicesToClose& closing)
{
    // The recorded blocks in m_recorded are left as they are; with every flag cleared, none of
    // them is read again.
    closing.Take(std::move(m_waveIn));
    for (DeviceBuffer& b : m_recording)
        b = DeviceBuffer {};
    m_waveInDevice = kNoAudioDevice;
}

AudioPathResult CAudioChannel::OpenWaveOut(std::uint32_t device, std::uint32_t speakerMask)
{
    return OpenWaveOut(device, speakerMask, ClaimNumber());
}

AudioPathResult CAudioChannel::OpenWaveOut(std::uint32_t device, std::uint32_t speakerMask, std::uint32_t claim)
{
    CAudioDevicesToClose closing;
    // One speaker per set bit. For example, a mask of 0b101 gives 2 speakers, and each playback
    // buffer holds 2 × 480 = 960 interleaved samples.
    const auto speakers = static_cast<std::uint32_t>(std::popcount(speakerMask));
    {
        CLockGuard lock(*this);
        if (m_claim != claim)
            return AudioPathResult::Superseded;
        CloseWaveOutLocked(closing);
        // kNoAudioDevice only closes wave-out, and gives Ok.
        if (device == kNoAudioDevice)
            return AudioPathResult::Ok;
        if (m_devices == nullptr || device >= m_devices->WaveOutCount())
            return AudioPathResult::NoSuchDevice;
        // Zero speakers fail before anything is opened.
        if (speakers == 0)
            return AudioPathResult::DeviceFailed;
    }
    std::unique_ptr<IAudioDevice> opened;
    closing.CloseNow();
    opened = m_devices->OpenWaveOut(device, speakers);
    if (!opened)
        return AudioPathResult::DeviceFailed;
    // Buffers are allocated with no lock held. On failure, the opened device goes to closing and
    // is dropped on return.
    std::array<std::vector<std::int16_t>, kDeviceBuffers> buffers;
    for (std::vector<std::int16_t>& b : buffers) {
        try {
            b.assign(static_cast<std::size_t>(speakers) * kSpeechBlockSamples, 0);
        } catch (const std::bad_alloc&) {
            closing.Take(std::move(opened));
            return AudioPathResult::OutOfMemory;
        }
    }
    CLockGuard lock(*this);
    if (m_claim != claim) {
        closing.Take(std::move(opened));
        return AudioPathResult::Superseded;
    }
    // Another open of this wave-out that finished first is closed, and the newer one is kept.
    CloseWaveOutLocked(closing);
    m_waveOut = std::move(opened);
    // m_playbackSerial is not reset, and m_playback was cleared by the close, so no buffer of the
    // old device counts as queued on the new one.
    m_playbackData = std::move(buffers);
    m_waveOutDevice = device;
    m_speakerMask = speakerMask;
    m_speakers = speakers;
    return AudioPathResult::Ok;
}

void CAudioChannel::CloseWaveOut()
{
    CAudioDevicesToClose closing;
    CLockGuard lock(*this);
    CloseWaveOutLocked(closing);
}

void CAudioChannel::CloseWaveOutLocked(CAudioDevicesToClose& closing)
{
    closing.Take(std::move(m_waveOut));
    for (std::size_t k = 0; k < kDeviceBuffers; ++k) {
        m_playback[k] = DeviceBuffer {};
        // Swapping with an empty vector frees the memory, which clear() would keep.
        std::vector<std::int16_t>().swap(m_playbackData[k]);
    }
    m_waveOutDevice = kNoAudioDevice;
    m_speakerMask = 0;
    m_speakers = 0;
}

AudioPathResult CAudioChannel::SetStreamIn(std::int32_t state)
{
    CLockGuard lock(*this);
    // The stream is closed first. Switching on a stream that is already on empties its queue or
    // ring, and any state other than on or off leaves it off with BadState.
    CloseStreamIn();
    if (state == kStreamOn)
        m_streamIn = kStreamOn;
    return state == kStreamOn || state == kStreamOff ? AudioPathResult::Ok : AudioPathResult::BadState;
}

AudioPathResult CAudioChannel::SetStreamOut(std::int32_t state)
{
    CLockGuard lock(*this);
    CloseStreamOut();
    if (state == kStreamOn)
        m_streamOut = kStreamOn;
    return state == kStreamOn || state == kStreamOff ? AudioPathResult::Ok : AudioPathResult::BadState;
}

// A stream-in that is off keeps what was queued meanwhile; the queue goes
// with the stream that is switched off, and with the call.
void CAudioChannel::CloseStreamIn()
{
    if (m_streamIn != kStreamOn)
        return;
    EmptyQueue();
    m_streamIn = kStreamOff;
}

void CAudioChannel::CloseStreamOut()
{
    if (m_streamOut != kStreamOn)
        return;
    // A sequence of 0 marks a slot empty, and ReceiveStreamBlock skips such slots, so the old
    // samples need not be wiped.
    for (Slot& s : m_ring)
        s.sequence = 0;
    m_ringSequence = 0;
    m_streamOut = kStreamOff;
}

void CAudioChannel::EmptyQueue()
{
    // Swapping with an empty deque frees its memory as well as its blocks.
    std::deque<SpeechBlock>().swap(m_queue);
}

bool CAudioChannel::QueueStreamBlock(const SpeechBlock& block)
{
    CLockGuard lock(*this);
    try {
        // Blocks are queued whether the stream-in is on or off.
        m_queue.push_back(block);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool CAudioChannel::ReceiveStreamBlock(SpeechBlock& block)
{
    CLockGuard lock(*this);
    if (m_streamOut != kStreamOn)
        return false;
    Slot* oldest = nullptr;
    // The oldest block is the one with the lowest nonzero sequence. For example, slots holding 5,
    // 0 and 3 give the slot holding 3.
    for (Slot& s : m_ring)
        if (s.sequence != 0 && (oldest == nullptr || s.sequence < oldest->sequence))
            oldest = &s;
    if (oldest == nullptr)
        return false;
    // Copied while the lock is held, so that no close or new owner can
    // change the block under the caller; the slot is free again at once.
    block = oldest->block;
    oldest->sequence = 0;
    return true;
}

void CAudioChannel::Encode(const std::int16_t* samples, SpeechFrame& frame1, SpeechFrame& frame2)
{
    SpeechEncode(samples, frame1.data(), *m_encoder);
    SpeechEncode(samples + kSpeechFrameSamples, frame2.data(), *m_encoder);
}

// Buffers are filled by the device in the order they were given to it.
void CAudioChannel::CollectRecordings()
{
    // Each ready block is read into the waiting buffer with the lowest serial.
    std::uint32_t ready = m_waveIn->BlocksReady();
    while (ready > 0) {
        DeviceBuffer* next = nullptr;
        std::size_t index = 0;
        for (std::size_t k = 0; k < kDeviceBuffers; ++k) {
            DeviceBuffer& b = m_recording[k];
            if (b.prepared && !b.done && (next == nullptr || b.serial < next->serial)) {
                next = &b;
                index = k;
            }
        }
        // When no buffer waits or a read fails, the rest of the ready blocks stay at the device
        // for the next poll.
        if (next == nullptr || !m_waveIn->ReadBlock(m_recorded[index].samples))
            return;
        next->done = true;
        --ready;
    }
}

void CAudioChannel::GiveRecordingBuffer(std::size_t k)
{
    // With no buffer at the device, what it recorded meanwhile has nowhere
    // to go: a recording restarts from the moment a buffer comes back.
    const bool idle
        = std::none_of(m_recording.begin(), m_recording.end(), [](const DeviceBuffer& b) { return b.prepared; });
    if (idle)
        m_waveIn->Restart();
    m_recording[k].prepared = true;
    m_recording[k].done = false;
    m_recording[k].serial = m_recordingSerial++;
}

bool CAudioChannel::ReadWaveIn(
    std::size_t k, std::uint8_t& waveInCounter, std::uint8_t& sequence, SpeechFrame& frame1, SpeechFrame& frame2)
{
    CLockGuard lock(*this);
    // With no wave-in device, or k past the last buffer, nothing is touched, not even the counter.
    if (!m_waveIn || k >= kDeviceBuffers)
        return false;
    CollectRecordings();
    DeviceBuffer& b = m_recording[k];
    bool coded = false;
    // A filled buffer is taken back even while sending is off, and the counter moves on either
    // way. For example, a counter of 7 gives sequence 7 and leaves the counter at 8.
    if (b.prepared && b.done) {
        if (m_sending) {
            Encode(m_recorded[k].samples, frame1, frame2);
            sequence = waveInCounter;
            coded = true;
        }
        ++waveInCounter;
        b.prepared = false;
        b.done = false;
    }
    // Buffers go back to the device only while sending, so with sending off they pile up here
    // until GiveRecordingBuffer restarts the device.
    if (!b.prepared && m_sending)
        GiveRecordingBuffer(k);
    return coded;
}

bool CAudioChannel::ReadStreamIn(std::uint8_t& sequence, SpeechFrame& frame1, SpeechFrame& frame2)
{
    CLockGuard lock(*this);
    // The counter moves on each paced step, even one that finds the queue empty, and it wraps from
    // 255 to 0.
    ++m_streamInCounter;
    if (m_queue.empty())
        return false;
    bool coded = false;
    if (m_sending) {
        Encode(m_queue.front().samples, frame1, frame2);
        sequence = m_streamInCounter;
        coded = true;
    }
    // The block is dropped even with sending off, so the queue drains at the pace of the calls.
    m_queue.pop_front();
    return coded;
}

std::int32_t CAudioChannel::PlaySpeech(const std::int16_t* samples, std::uint32_t count)
{
    CLockGuard lock(*this);
    if (!m_receiving)
        return 1;
    if (m_muted)
        return 2;
    // At most one block of 480 samples is used; the rest of a longer input is ignored.
    const std::uint32_t n = std::min(count, kSpeechBlockSamples);
    if (m_waveOut) {
        // The queued count is capped at the serial, so played cannot wrap below 0. For example,
        // serial 10 with 3 queued gives played 7: a buffer with serial 6 is free, and one with
        // serial 8 is not.
        const std::uint64_t queued = std::min<std::uint64_t>(m_waveOut->BlocksQueued(), m_playbackSerial);
        const std::uint64_t played = m_playbackSerial - queued;
        std::size_t free = kDeviceBuffers;
        for (std::size_t k = 0; k < kDeviceBuffers; ++k) {
            DeviceBuffer& b = m_playback[k];
            if (b.prepared && b.serial < played)
                b.prepared = false;
            if (!b.prepared) {
                free = k;
                break;
            }
        }
        // With every buffer still at the device, the block is not played, but it still goes to the
        // stream-out ring below.
        if (free < kDeviceBuffers) {
            std::vector<std::int16_t>& data = m_playbackData[free];
            std::fill(data.begin(), data.end(), 0);
            // Sample i fills positions i × speakers up to i × speakers + speakers − 1. With 2
            // speakers, sample 0 goes to 0 and 1, sample 1 to 2 and 3.
            for (std::uint32_t i = 0; i < n; ++i)
                std::fill_n(data.begin() + static_cast<std::ptrdiff_t>(i * m_speakers), m_speakers, samples[i]);
            m_waveOut->WriteBlock(data.data());
            m_playback[free].prepared = true;
            m_playback[free].serial = m_playbackSerial++;
        }
    }
    if (m_streamOut == kStreamOn) {
        // The slot with the lowest sequence is overwritten. Empty slots (0) go first; in a full
        // ring, the oldest block is lost.
        Slot* target = &m_ring[0];
        for (Slot& s : m_ring)
            if (s.sequence < target->sequence)
                target = &s;
        std::copy_n(samples, n, target->block.samples);
        std::fill(target->block.samples + n, target->block.samples + kSpeechBlockSamples, 0);
        // The pre-increment makes the first sequence 1, because 0 means empty.
        target->sequence = ++m_ringSequence;
    }
    return 0;
}

void CAudioChannel::DecodeFrame(bool present, const std::uint8_t* frame, std::int16_t* samples)
{
    CLockGuard lock(*this);
    // A missing frame goes to the decoder as a null pointer with the loss flag set.
    SpeechDecode(!present, present ? frame : nullptr, samples, *m_decoder);
}

void CAudioChannel::EnableEncoder(bool on)
{
    CLockGuard lock(*this);
    m_sending = on;
    SpeechEncoderReset(*m_encoder);
}

void CAudioChannel::EnableDecoder(bool on)
{
    CLockGuard lock(*this);
    m_receiving = on;
    SpeechDecoderReset(*m_decoder);
}

void CAudioChannel::SetMuted(bool muted)
{
    CLockGuard lock(*this);
    m_muted = muted;
}

std::uint32_t CAudioChannel::Owner()
{
    CLockGuard lock(*this);
    return m_owner;
}

std::uint32_t CAudioChannel::WaveInDevice()
{
    CLockGuard lock(*this);
    return m_waveInDevice;
}

std::uint32_t CAudioChannel::GetWaveOutSettings(std::uint32_t* speakerMask)
{
    CLockGuard lock(*this);
    // A null speakerMask is allowed, and gives only the device number.
    if (speakerMask != nullptr)
        *speakerMask = m_speakerMask;
    return m_waveOutDevice;
}

std::int32_t CAudioChannel::StreamIn()
{
    CLockGuard lock(*this);
    return m_streamIn;
}

std::int32_t CAudioChannel::StreamOut()
{
    CLockGuard lock(*this);
    return m_streamOut;
}

std::uint32_t CAudioChannel::QueueLength()
{
    CLockGuard lock(*this);
    return static_cast<std::uint32_t>(m_queue.size());
}

bool CAudioChannel::Sending()
{
    CLockGuard lock(*this);
    return m_sending;
}

bool CAudioChannel::Receiving()
{
    CLockGuard lock(*this);
    return m_receiving;
}

bool CAudioChannel::Muted()
{
    CLockGuard lock(*this);
    return m_muted;
}

std::uint8_t CAudioChannel::StreamInCounter()
{
    CLockGuard lock(*this);
    return m_streamInCounter;
}
