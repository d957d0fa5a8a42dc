// Windows has no poll() over pipes, consoles and sockets alike, and no write that never blocks
// on a blocking socket or an anonymous pipe. Each end of the line is served by a thread of its
// own that reads or writes as the line lets it, blocking where it must; the run only ever looks
// at what the thread has done and waits on its events. The caller's socket is used as the board
// handed it, blocking or not: nothing here changes its mode, closes it or cleans WinSock up.
// A console read by its key events needs no thread: its input handle is itself what a wait
// waits on, and its events are read only once they are there.
#include "pc/line/line_channel.h"

#include <winsock2.h>
// After winsock2.h, which must come before windows.h.
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <mutex>
#include <string>

#include "pc/line/signals.h"
#include "pc/line/windows/console_events.h"
#include "pc/line/windows/console_keys.h"

namespace pc::line {
namespace {

// A datagram socket that sends to itself: readable once poked, so a thread in select() on the
// caller's socket can be told to stop without that socket being touched.
SOCKET MakeStopSocket() {
    const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) return s;
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof self;
    if (bind(s, reinterpret_cast<sockaddr*>(&self), size) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&self), &size) != 0 ||
        connect(s, reinterpret_cast<sockaddr*>(&self), size) != 0) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}

// What the two threads have in common: the line's end, the event the run waits on, and the
// stop. Shared with the thread, which may outlive its channel while blocked in a read or write
// nobody answers; the process's end takes it then.
struct Pump {
    LineEnd end;
    SOCKET socket = INVALID_SOCKET;
    HANDLE file = INVALID_HANDLE_VALUE;
    SOCKET stop = INVALID_SOCKET;
    HANDLE event = nullptr;  // manual reset; input: bytes or the end wait; output: idle
    std::mutex lock;
    bool stopping = false;

    explicit Pump(LineEnd line, bool signalled) : end(line) {
        event = CreateEventW(nullptr, TRUE, signalled, nullptr);
        if (end.socket) {
            PrepareSockets();
            socket = static_cast<SOCKET>(static_cast<unsigned>(end.fd));
            stop = MakeStopSocket();
        } else {
            file = reinterpret_cast<HANDLE>(_get_osfhandle(end.fd));
        }
    }
    ~Pump() {
        if (stop != INVALID_SOCKET) closesocket(stop);
        if (event) CloseHandle(event);
    }
    bool Stopping() {
        std::lock_guard<std::mutex> hold(lock);
        return stopping;
    }
    // Waits until the socket is ready one way, or the stop comes (false).
    bool AwaitSocket(bool for_writing) {
        fd_set watch, stopped;
        FD_ZERO(&watch);
        FD_SET(socket, &watch);
        FD_ZERO(&stopped);
        if (stop != INVALID_SOCKET) FD_SET(stop, &stopped);
        if (select(0, for_writing ? &stopped : &watch, for_writing ? &watch : nullptr, nullptr,
                   nullptr) == SOCKET_ERROR)
            return false;
        if (for_writing) {
            // The stop socket is in the read set; the caller's in the write set.
            return !FD_ISSET(stop, &stopped);
        }
        return !FD_ISSET(stop, &watch);
    }
};

// Starts `run(pump)` on a thread that holds its own share of the pump.
template <typename P>
HANDLE StartThread(const std::shared_ptr<P>& pump, void (*run)(P&)) {
    struct Start {
        std::shared_ptr<P> pump;
        void (*run)(P&);
    };
    auto* start = new Start{pump, run};
    const auto body = [](LPVOID arg) -> DWORD {
        std::unique_ptr<Start> own(static_cast<Start*>(arg));
        own->run(*own->pump);
        return 0;
    };
    HANDLE thread = CreateThread(nullptr, 0, body, start, 0, nullptr);
    if (!thread) delete start;
    return thread;
}

// Tells the thread to stop and gives it a moment; one blocked in a read or write that nothing
// cancels is left to the process's end.
void StopThread(HANDLE thread, Pump& pump, HANDLE also_wake) {
    {
        std::lock_guard<std::mutex> hold(pump.lock);
        pump.stopping = true;
    }
    if (pump.stop != INVALID_SOCKET) send(pump.stop, "", 1, 0);
    if (also_wake) SetEvent(also_wake);
    if (!thread) return;
    if (WaitForSingleObject(thread, 50) == WAIT_TIMEOUT) {
        CancelSynchronousIo(thread);
        WaitForSingleObject(thread, 200);
    }
    CloseHandle(thread);
}

DWORD Milliseconds(Time timeout) {
    if (timeout < 0) return INFINITE;
    // Rounded up: a wait never ends before its time.
    return static_cast<DWORD>(std::min<Time>((timeout + 999'999) / 1'000'000, INFINITE - 1));
}

struct Reader : Pump {
    std::string bytes;
    bool ended = false;

    using Pump::Pump;
    void Came(const char* data, std::size_t size, bool end) {
        std::lock_guard<std::mutex> hold(lock);
        bytes.append(data, size);
        ended = ended || end;
        SetEvent(event);
    }
};

void Read(Reader& reader) {
    for (;;) {
        char buffer[4096];
        if (reader.end.socket) {
            if (!reader.AwaitSocket(false)) {
                if (!reader.Stopping()) reader.Came(nullptr, 0, true);
                return;
            }
            const int n = recv(reader.socket, buffer, sizeof buffer, 0);
            if (n == SOCKET_ERROR &&
                (WSAGetLastError() == WSAEWOULDBLOCK || WSAGetLastError() == WSAEINTR))
                continue;
            if (reader.Stopping()) return;
            reader.Came(buffer, n > 0 ? static_cast<std::size_t>(n) : 0, n <= 0);
            if (n <= 0) return;  // the caller hung up, or the connection broke
        } else {
            DWORD n = 0;
            const BOOL ok = ReadFile(reader.file, buffer, sizeof buffer, &n, nullptr);
            if (reader.Stopping()) return;
            // A pipe whose writer is gone (ERROR_BROKEN_PIPE), the end of a file.
            reader.Came(buffer, ok ? n : 0, !ok || n == 0);
            if (!ok || n == 0) return;
        }
    }
}

struct Writer : Pump {
    HANDLE work = CreateEventW(nullptr, FALSE, FALSE, nullptr);  // a chunk was handed over
    std::string chunk;
    bool busy = false, gone = false;

    using Pump::Pump;
    ~Writer() { CloseHandle(work); }
};

bool WriteAll(Writer& writer, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const std::size_t size = std::min<std::size_t>(data.size() - done, 1 << 20);
        if (writer.end.socket) {
            const int n = send(writer.socket, data.data() + done, static_cast<int>(size), 0);
            if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) {
                // A socket the board keeps non-blocking.
                if (!writer.AwaitSocket(true)) return false;
                continue;
            }
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        } else {
            DWORD n = 0;
            if (!WriteFile(writer.file, data.data() + done, static_cast<DWORD>(size), &n, nullptr))
                return false;  // ERROR_NO_DATA, ERROR_BROKEN_PIPE: nobody reads any more
            done += n;
        }
    }
    return true;
}

void Write(Writer& writer) {
    for (;;) {
        WaitForSingleObject(writer.work, INFINITE);
        std::string data;
        {
            std::lock_guard<std::mutex> hold(writer.lock);
            if (writer.stopping) return;
            data.swap(writer.chunk);
        }
        const bool ok = WriteAll(writer, data);
        std::lock_guard<std::mutex> hold(writer.lock);
        writer.gone = !ok;
        writer.busy = false;
        SetEvent(writer.event);
        if (!ok || writer.stopping) return;
    }
}

}  // namespace

void PrepareSockets() {
    // The process's end cleans up.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    static_cast<void>(started);
}

struct InputChannel::State {
    std::shared_ptr<Reader> reader;  // none for a console read by its events
    HANDLE thread = nullptr;
    HANDLE console = nullptr;
    ConsoleKeys keys;
    bool ended = false;
};

struct OutputChannel::State {
    std::shared_ptr<Writer> writer;
    HANDLE thread;
};

InputChannel::InputChannel(LineEnd end) : state_(new State) {
    if (end.key_events && !end.socket) {
        HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(end.fd));
        DWORD mode;
        if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
            state_->console = handle;
            return;
        }
    }
    state_->reader = std::make_shared<Reader>(end, false);
    state_->thread = StartThread<Reader>(state_->reader, Read);
    if (!state_->thread) state_->reader->Came(nullptr, 0, true);
}

InputChannel::~InputChannel() {
    if (state_->reader) StopThread(state_->thread, *state_->reader, nullptr);
}

std::ptrdiff_t InputChannel::ReadNow(char* buffer, std::size_t size) {
    if (!state_->reader) return state_->ended ? -1 : 0;
    Reader& reader = *state_->reader;
    std::lock_guard<std::mutex> hold(reader.lock);
    if (reader.bytes.empty()) return reader.ended ? -1 : 0;
    const std::size_t n = std::min(size, reader.bytes.size());
    reader.bytes.copy(buffer, n);
    reader.bytes.erase(0, n);
    if (reader.bytes.empty() && !reader.ended) ResetEvent(reader.event);
    return static_cast<std::ptrdiff_t>(n);
}

void InputChannel::TakeKeys(std::vector<KeyEvent>& keys) {
    State& state = *state_;
    if (!state.console || state.ended) return;
    for (;;) {
        DWORD waiting = 0;
        INPUT_RECORD records[64];
        DWORD n = 0;
        if (!GetNumberOfConsoleInputEvents(state.console, &waiting) ||
            (waiting > 0 && !ReadConsoleInputW(state.console, records, 64, &n))) {
            state.ended = true;  // the console is gone
            return;
        }
        for (DWORD i = 0; i < n; ++i) {
            if (records[i].EventType == KEY_EVENT)
                state.keys.Take(records[i].Event.KeyEvent, keys);
            else if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT)
                NoteConsoleResize();
        }
        if (n < 64) return;
    }
}

OutputChannel::OutputChannel(LineEnd end) {
    auto writer = std::make_shared<Writer>(end, true);
    HANDLE thread = StartThread<Writer>(writer, Write);
    if (!thread) writer->gone = true;
    state_.reset(new State{writer, thread});
}

OutputChannel::~OutputChannel() {
    StopThread(state_->thread, *state_->writer, state_->writer->work);
}

std::ptrdiff_t OutputChannel::WriteNow(const char* data, std::size_t size) {
    Writer& writer = *state_->writer;
    std::lock_guard<std::mutex> hold(writer.lock);
    if (writer.gone) return -1;
    if (writer.busy) return 0;
    writer.chunk.assign(data, size);
    writer.busy = true;
    ResetEvent(writer.event);
    SetEvent(writer.work);
    return static_cast<std::ptrdiff_t>(size);
}

bool OutputChannel::Writing() const {
    Writer& writer = *state_->writer;
    std::lock_guard<std::mutex> hold(writer.lock);
    return writer.busy;
}

void OutputChannel::WaitForRoom(Time timeout) const {
    WaitForSingleObject(state_->writer->event, Milliseconds(timeout));
}

void WaitOnChannels(const InputChannel* input, const OutputChannel* output, bool signals,
                    Time timeout) {
    HANDLE handles[3];
    DWORD count = 0;
    if (input)
        handles[count++] =
            input->state_->reader ? input->state_->reader->event : input->state_->console;
    if (output) handles[count++] = output->state_->writer->event;
    if (signals && SignalWake() >= 0) handles[count++] = reinterpret_cast<HANDLE>(SignalWake());
    if (count == 0)
        Sleep(Milliseconds(timeout));
    else
        WaitForMultipleObjects(count, handles, FALSE, Milliseconds(timeout));
}

}  // namespace pc::line
