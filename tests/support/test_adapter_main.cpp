// tarnel_test_adapter: the test adapter as a program, for manual runs against loopback.
// Prints "listening on 127.0.0.1:<port>" once it serves, then runs until SIGINT or SIGTERM;
// with --dump, it then writes the settings pages as they are to a file, to check what was saved.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <pthread.h>
#include <string>
#include <vector>

#include "support/test_adapter.h"

namespace {
void Usage(const char* self) {
    std::fprintf(stderr,
                 "usage: %s [--port N] [--vin HEX] [--firmware HEX] [--flags HEX]\n"
                 "          [--password TEXT] [--vin-reply-length 16|18|20]\n"
                 "          [--delay-ms N] [--loss PERCENT] [--seed N] [--image FILE]\n"
                 "          [--dump FILE]\n"
                 "Serves on 127.0.0.1 (an ephemeral port unless --port is given; never 22).\n"
                 "--firmware is major << 8 | minor, e.g. 0x205; --image preloads the settings\n"
                 "image (raw bytes) at page 0x700; --dump writes pages 0x700 to 0x7FF to FILE\n"
                 "when the adapter stops; --loss loses that share of the requests received and\n"
                 "of the replies sent (e.g. 1 or 0.5) at random, the same ones for one --seed\n"
                 "(default 1).\n",
                 self);
}

// strtod must use the whole text, with no range error, and the value must be between 0 and 100
// inclusive. "0.5" passes, while "5%" fails because the sign is left over. "nan" fails because
// comparisons with NaN are false.
bool ParsePercent(const char* text, double& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtod(text, &end);
    return errno == 0 && end != text && *end == '\0' && out >= 0 && out <= 100;
}

// With base 16, strtoul also takes a "0x" prefix, so "205" and "0x205" both read as 517. A leading
// '-' would make strtoul negate the value, which is why such text is refused outright.
bool ParseNumber(const char* text, int base, unsigned long max, unsigned long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtoul(text, &end, base);
    return errno == 0 && end != text && *end == '\0' && out <= max && text[0] != '-';
}
} // namespace

int main(int argc, char** argv) {
    TestAdapter adapter;
    unsigned long port = 0;
    std::string dumpFile;
    double loss = 0;
    unsigned long seed = 1;
    // Every option apart from help takes the next argument as its value, so the index moves past
    // the value as well.
    for (int i = 1; i < argc; ++i) {
        const std::string opt = argv[i];
        if (opt == "--help" || opt == "-h") {
            Usage(argv[0]);
            return 0;
        }
        // An option given last with no value ends the run with code 2. Help needs no value, which
        // is why it is checked first.
        if (i + 1 >= argc) {
            Usage(argv[0]);
            return 2;
        }
        const char* value = argv[++i];
        unsigned long n = 0;
        bool ok = true;
        // A setter or the file read may throw. Any exception is reported with its option and ends
        // the run with code 2.
        try {
            if (opt == "--port") {
                // Port 0 is left for Start to choose an ephemeral port, and 22 is refused.
                ok = ParseNumber(value, 10, 65535, port) && port != 22;
            } else if (opt == "--vin") {
                ok = ParseNumber(value, 16, 0xFFFFFFFFul, n);
                adapter.SetVin(static_cast<uint32_t>(n));
            } else if (opt == "--firmware") {
                ok = ParseNumber(value, 16, 0xFFFF, n);
                adapter.SetFirmwareVersion(static_cast<uint16_t>(n));
            } else if (opt == "--flags") {
                ok = ParseNumber(value, 16, 0xFFFF, n);
                adapter.SetDeviceFlags(static_cast<uint16_t>(n));
            } else if (opt == "--password") {
                adapter.SetPasswordText(value);
            } else if (opt == "--vin-reply-length") {
                ok = ParseNumber(value, 10, 20, n);
                if (ok)
                    adapter.SetVinReplyLength(n);
            } else if (opt == "--delay-ms") {
                ok = ParseNumber(value, 10, 60000, n);
                adapter.SetReplyDelay(static_cast<uint32_t>(n));
            } else if (opt == "--loss") {
                // The loss is only stored here and is applied once, together with the seed, after
                // all options have been read.
                ok = ParsePercent(value, loss);
            } else if (opt == "--seed") {
                // The bound keeps the seed within 32 bits, so the cast to uint32_t in SetLoss
                // loses nothing.
                ok = ParseNumber(value, 10, 0xFFFFFFFFul, seed);
            } else if (opt == "--image") {
                std::ifstream in(value, std::ios::binary);
                const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                                 std::istreambuf_iterator<char>());
                // A file that cannot be opened leaves failbit set and eof clear, so the option is
                // reported as bad.
                ok = static_cast<bool>(in) || in.eof();
                if (ok)
                    adapter.LoadMemory(TestAdapter::SettingsFirstPage, bytes);
            } else if (opt == "--dump") {
                // Only the name is kept, and the file is written after the adapter stops.
                dumpFile = value;
            } else {
                ok = false;
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", opt.c_str(), e.what());
            return 2;
        }
        if (!ok) {
            std::fprintf(stderr, "bad option or value: %s %s\n", opt.c_str(), value);
            Usage(argv[0]);
            return 2;
        }
    }

    // SetLoss is called even without --loss, with 0 percent and seed 1.
    adapter.SetLoss(loss, static_cast<uint32_t>(seed));

    // Block the stop signals before the serving thread starts, so that only sigwait sees them.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    // Threads inherit the signal mask of the thread that creates them, so this must come before
    // Start.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    try {
        // Given port 0, Start returns the port it actually bound, and that port is the one
        // printed.
        const uint16_t bound = adapter.Start(static_cast<uint16_t>(port));
        std::printf("listening on 127.0.0.1:%u\n", bound);
        // stdout is fully buffered when it is not a terminal, so the flush lets a reading parent
        // see the line at once.
        std::fflush(stdout);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarnel_test_adapter: %s\n", e.what());
        return 1;
    }
    int signal = 0;
    sigwait(&stop, &signal);
    // The adapter stops before its memory is read, so the dump holds what stands after serving has
    // ended.
    adapter.Stop();
    if (!dumpFile.empty()) {
        // The range runs from the first settings page through the last page, which is PageBytes
        // times the number of those pages.
        const std::vector<uint8_t> pages = adapter.Memory(
            TestAdapter::SettingsFirstPage,
            (TestAdapter::PageCount - TestAdapter::SettingsFirstPage) * TestAdapter::PageBytes);
        std::ofstream out(dumpFile, std::ios::binary);
        out.write(reinterpret_cast<const char*>(pages.data()),
                  static_cast<std::streamsize>(pages.size()));
        // A failed open or write leaves the stream failed, and the run ends with code 1.
        if (!out) {
            std::fprintf(stderr, "tarnel_test_adapter: cannot write %s\n", dumpFile.c_str());
            return 1;
        }
    }
    return 0;
}
