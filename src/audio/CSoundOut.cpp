#include "audio/CSoundOut.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <utility>

#include "audio/PlaybackDevice.h"

namespace velmora::audio {

namespace {

// A buffer larger than this is a format or frame count gone wrong, not a sound to allocate
// three times over.
constexpr std::size_t kMaxBufferBytes = std::size_t{16} << 20;

}  // namespace

// One Start waiting for the playback thread's answer. The caller may give up waiting; the
// playback thread then undoes whatever it did for it, so that a Start that answered false never
// sounds.
struct CSoundOut::Request {
    std::mutex mutex;
    std::condition_variable answeredCv;
    bool answered = false;
    bool withdrawn = false;
    bool result = false;
};

CSoundOut::CSoundOut(std::unique_ptr<PlaybackDevice> device) : m_Device(std::move(device)) {
    m_Device->Post([this] { m_ThreadId.store(std::this_thread::get_id()); });
}

CSoundOut::~CSoundOut() {
    m_Playing.store(0);
    m_Device->Post([this] { DoStop(); });
    m_Device->Finish();
}

void CSoundOut::SetDataCallback(DataCallback callback) {
    std::lock_guard lock(m_Mutex);
    m_DataCallback = std::move(callback);
}

bool CSoundOut::OnPlaybackThreadNow() const {
    return m_ThreadId.load() == std::this_thread::get_id();
}

bool CSoundOut::Start(const WaveFormat* format) {
    PlayOrder order;
    {
        std::lock_guard lock(m_Mutex);
        order.callback = m_DataCallback;
    }
    if (!order.callback) {
        return false;
    }
    CSoundBase shape;
    shape.m_Format = format != nullptr ? *format : m_Format;
    shape.m_BufferFrames = m_BufferFrames;
    order.format = shape.m_Format;
    order.bufferBytes = shape.BufferBytes();
    if (order.bufferBytes == 0 || order.bufferBytes > kMaxBufferBytes) {
        return false;
    }
    order.id = m_NextId.fetch_add(1);
    std::uint64_t none = 0;
    if (!m_Playing.compare_exchange_strong(none, order.id)) {
        return false;  // a play is in progress
    }
    m_Format = order.format;
    const std::uint64_t id = order.id;
    if (OnPlaybackThreadNow()) {
        return DoStart(std::move(order));
    }

    auto request = std::make_shared<Request>();
    m_Device->Post([this, request, order = std::move(order)]() mutable {
        {
            std::lock_guard lock(request->mutex);
            if (request->withdrawn) {
                return;
            }
        }
        const std::uint64_t playId = order.id;
        const bool ok = DoStart(std::move(order));
        bool withdrawn = false;
        {
            std::lock_guard lock(request->mutex);
            withdrawn = request->withdrawn;
            request->answered = true;
            request->result = ok;
        }
        request->answeredCv.notify_all();
        if (withdrawn && ok) {
            // The caller was told false while the output was opening: not a sound of it.
            if (m_Next && m_Next->id == playId) {
                m_Next.reset();
            } else if (m_Play.id == playId) {
                DoStop();
            }
        }
    });
    std::unique_lock lock(request->mutex);
    if (request->answeredCv.wait_for(lock, std::chrono::milliseconds(m_AnswerWaitMs.load()),
                                     [&] { return request->answered; })) {
        return request->result;
    }
    // The playback thread is stuck (in the sound system, say): the order is called off.
    request->withdrawn = true;
    lock.unlock();
    std::uint64_t expected = id;
    m_Playing.compare_exchange_strong(expected, 0);
    return false;
}

bool CSoundOut::Stop() {
    if (m_Playing.exchange(0) == 0) {
        return false;
    }
    if (OnPlaybackThreadNow()) {
        DoStop();
    } else {
        m_Device->Post([this] { DoStop(); });
    }
    return true;
}

void CSoundOut::OnPlaybackThread(std::function<void(int queued, bool open)> probe) {
    if (OnPlaybackThreadNow()) {
        probe(m_QueuedBuffers, m_Open);
        return;
    }
    m_Device->Post([this, probe = std::move(probe)] { probe(m_QueuedBuffers, m_Open); });
}

bool CSoundOut::DoStart(PlayOrder order) {
    if (m_Open) {
        // The play before has ended but its last buffers are still being heard: this one
        // follows them instead of cutting them off.
        m_Next = std::move(order);
        return true;
    }
    return OpenAndPrime(std::move(order));
}

bool CSoundOut::OpenAndPrime(PlayOrder order) {
    if (!m_Device->Open(order.format, [this](int block) { OnDone(block); })) {
        std::uint64_t expected = order.id;
        m_Playing.compare_exchange_strong(expected, 0);
        return false;
    }
    m_Open = true;
    m_Play = std::move(order);
    for (auto& block : m_Blocks) {
        block.assign(m_Play.bufferBytes, 0);
    }
    for (int b = 0; b < kBuffers && m_Play.id != 0 && m_Open; ++b) {
        if (!Fill(b)) {
            EndPlay();
        }
    }
    if (m_Open && m_QueuedBuffers == 0) {
        CloseDevice();
    }
    return true;
}

bool CSoundOut::Fill(int block) {
    const std::uint64_t id = m_Play.id;
    auto& bytes = m_Blocks[static_cast<std::size_t>(block)];
    const auto capacity = static_cast<std::int32_t>(bytes.size());
    const std::int32_t given = m_Play.callback(bytes.data(), capacity);
    // The callback may have stopped or replaced the play meanwhile.
    if (given <= 0 || m_Play.id != id || !m_Open) {
        return false;
    }
    // Never past the block, and whole frames only: a partial frame would shift every sample
    // after it.
    const std::size_t frame = std::max<std::size_t>(m_Play.format.nBlockAlign, 1);
    std::size_t n = std::min(static_cast<std::size_t>(given), bytes.size());
    n -= n % frame;
    if (n == 0) {
        return false;
    }
    m_Lent[static_cast<std::size_t>(block)] = true;
    ++m_QueuedBuffers;
    m_Device->Queue(block, bytes.data(), n);
    return true;
}

void CSoundOut::OnDone(int block) {
    if (block < 0 || block >= kBuffers || !m_Lent[static_cast<std::size_t>(block)]) {
        return;  // not a buffer the device holds
    }
    m_Lent[static_cast<std::size_t>(block)] = false;
    --m_QueuedBuffers;
    if (m_Play.id != 0 && m_Playing.load() == m_Play.id) {
        if (Fill(block)) {
            return;
        }
        EndPlay();
    }
    if (m_Open && m_QueuedBuffers == 0) {
        CloseDevice();
    }
}

void CSoundOut::EndPlay() {
    std::uint64_t expected = m_Play.id;
    if (expected != 0) {
        m_Playing.compare_exchange_strong(expected, 0);
    }
    m_Play.id = 0;
}

void CSoundOut::DoStop() {
    m_Next.reset();
    EndPlay();
    if (!m_Open) {
        return;
    }
    m_Device->Reset();  // every queued buffer comes back; the last one closes the device
    if (m_Open && m_QueuedBuffers == 0) {
        CloseDevice();
    }
}

void CSoundOut::CloseDevice() {
    m_Device->Close();
    m_Open = false;
    if (!m_Next) {
        return;
    }
    PlayOrder next = std::move(*m_Next);
    m_Next.reset();
    if (m_Playing.load() == next.id) {
        OpenAndPrime(std::move(next));
    }
}

}  // namespace velmora::audio
