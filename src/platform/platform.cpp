// SPDX-License-Identifier: GPL-3.0-or-later
// platform: POSIX terminals, signals and clocks behind the functions of platform.h. Owns the input buffer,
// so the key test also sees bytes already read from the descriptor but not yet handed out as a line.
#include "platform/platform.h"

#include <fcntl.h>
#include <langinfo.h>
#include <limits.h>
#include <locale.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

std::ofstream logFile;

static char inputBuffer[4096];
static std::size_t inputBegin = 0;
static std::size_t inputEnd = 0;
static bool inputEnded = false;

// Refills the empty input buffer with one read of standard input; false at end of input or on an error.
static bool fillInput() {
    if (inputEnded) return false;
    for (;;) {
        ssize_t count = read(0, inputBuffer, sizeof inputBuffer);
        if (count > 0) {
            inputBegin = 0;
            inputEnd = static_cast<std::size_t>(count);
            return true;
        }
        if (count < 0 && errno == EINTR) continue;
        inputEnded = true;
        return false;
    }
}

void ignoreInterrupt() { std::signal(SIGINT, SIG_IGN); }

bool keyWaiting() {
    if (inputBegin < inputEnd) return true;
    int pending = 0;
    return ioctl(0, FIONREAD, &pending) == 0 && pending > 0;
}

bool readLine(char* buffer, int size) {
    if (size < 2) return false;
    int length = 0;
    while (length < size - 1) {
        if (inputBegin == inputEnd && !fillInput()) break;
        char byte = inputBuffer[inputBegin++];
        buffer[length++] = byte;
        if (byte == '\n') break;
    }
    buffer[length] = '\0';
    return length > 0;
}

// Reads what standard input holds onto the end of the buffered bytes, if that needs no waiting; false when
// nothing came. The end of input, seen here, is remembered.
static bool appendWaitingInput() {
    if (inputEnded) return false;
    pollfd input = {0, POLLIN, 0};
    if (poll(&input, 1, 0) <= 0 || input.revents == 0) return false;
    if (inputBegin > 0) {
        std::memmove(inputBuffer, inputBuffer + inputBegin, inputEnd - inputBegin);
        inputEnd -= inputBegin;
        inputBegin = 0;
    }
    for (;;) {
        ssize_t count = read(0, inputBuffer + inputEnd, sizeof inputBuffer - inputEnd);
        if (count > 0) {
            inputEnd += static_cast<std::size_t>(count);
            return true;
        }
        if (count < 0 && errno == EINTR) continue;
        inputEnded = true;
        return false;
    }
}

WaitingInput readWaitingLine(char* buffer, int size) {
    if (size < 2) return WaitingInput::None;
    if (size > static_cast<int>(sizeof inputBuffer)) size = static_cast<int>(sizeof inputBuffer);
    const std::size_t piece = static_cast<std::size_t>(size - 1);
    for (;;) {
        const std::size_t buffered = inputEnd - inputBegin;
        const bool wholeLine = std::memchr(inputBuffer + inputBegin, '\n', buffered) != nullptr;
        // A piece is shorter than the buffer, so a line without its end never fills it.
        if (wholeLine || buffered >= piece || (inputEnded && buffered > 0)) {
            readLine(buffer, size);
            return WaitingInput::Line;
        }
        if (inputEnded) return WaitingInput::Ended;
        if (!appendWaitingInput() && !inputEnded) return WaitingInput::None;
    }
}

void waitForInput(int milliseconds) {
    if (milliseconds <= 0) return;
    if (!inputEnded) {
        const std::int64_t start = nowMs();
        pollfd input = {0, POLLIN, 0};
        if (poll(&input, 1, milliseconds) <= 0) return;  // the time passed (or a signal came: the caller looks again)
        int pending = 0;
        if (ioctl(0, FIONREAD, &pending) == 0 && pending > 0) return;
        // Readable without a byte: the end of input, which would wake every poll at once.
        milliseconds -= static_cast<int>(nowMs() - start);
        if (milliseconds <= 0) return;
    }
    poll(nullptr, 0, milliseconds);
}

std::string executableDirectory() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "";
    path[length] = '\0';
    char* slash = std::strrchr(path, '/');
    if (slash == nullptr) return "";
    *slash = '\0';
    return path;
}

void waitForKeyOnTerminal() {
    if (!isatty(0)) return;
    if (inputBegin == inputEnd && !fillInput()) return;
    ++inputBegin;
}

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t nowSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

void clearScreen() {
    if (!isatty(1)) return;
    std::fputs("\x1b[H\x1b[2J", stdout);
    std::fflush(stdout);
}

int silenceOutput() {
    std::fflush(stdout);
    const int saved = dup(1);
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
        dup2(devNull, 1);
        close(devNull);
    }
    return saved;
}

void restoreOutput(int saved) {
    std::fflush(stdout);
    if (saved < 0) return;
    dup2(saved, 1);
    close(saved);
}

std::string hostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "?";
    return name;
}

// The user's locale decides whether the terminal speaks UTF-8; the program's own locale stays "C".
static bool terminalIsUtf8() {
    static const bool utf8 = [] {
        if (!isatty(1)) return false;
        locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
        if (user == static_cast<locale_t>(nullptr)) return false;
        bool result = std::strcmp(nl_langinfo_l(CODESET, user), "UTF-8") == 0;
        freelocale(user);
        return result;
    }();
    return utf8;
}

static void writeAll(const char* bytes, std::size_t count) {
    while (count > 0) {
        ssize_t written = write(1, bytes, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;  // a closed console loses the display, as stdio would
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}

// UTF-8 of the code-page-437 glyphs the board display uses; nullptr for bytes that go out as they are.
static const char* unicodeGlyph(unsigned char byte) {
    switch (byte) {
    case 0xB1: return "\u2592";
    case 0xB2: return "\u2593";
    case 0xDB: return "\u2588";
    case 0xFF: return "\u00A0";
    default: return nullptr;
    }
}

void writeConsoleBytes(const char* bytes, std::size_t count) {
    std::fflush(stdout);  // what stdio holds must come first
    if (!terminalIsUtf8()) {
        writeAll(bytes, count);
        return;
    }
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char* glyph = unicodeGlyph(static_cast<unsigned char>(bytes[i]));
        if (glyph == nullptr) continue;
        writeAll(bytes + runStart, i - runStart);
        writeAll(glyph, std::strlen(glyph));
        runStart = i + 1;
    }
    writeAll(bytes + runStart, count - runStart);
}

void* allocateLargeTable(std::size_t bytes) {
    // Small tables gain nothing from a huge page and would waste most of one.
    constexpr std::size_t hugePage = std::size_t{2} << 20;
    const std::size_t alignment = bytes >= hugePage ? hugePage : 64;
    const std::size_t rounded = (bytes + alignment - 1) / alignment * alignment;
    void* memory = std::aligned_alloc(alignment, rounded);
#ifdef MADV_HUGEPAGE
    if (memory != nullptr && alignment == hugePage) madvise(memory, rounded, MADV_HUGEPAGE);
#endif
    return memory;
}

void releaseLargeTable(void* memory) { std::free(memory); }

std::uint64_t availableMemory() {
    std::FILE* info = std::fopen("/proc/meminfo", "r");
    if (info == nullptr) return 0;
    char line[256];
    unsigned long long kilobytes = 0;
    while (std::fgets(line, sizeof line, info) != nullptr) {
        if (std::sscanf(line, "MemAvailable: %llu kB", &kilobytes) == 1) break;
    }
    std::fclose(info);
    return static_cast<std::uint64_t>(kilobytes) * 1024;
}
