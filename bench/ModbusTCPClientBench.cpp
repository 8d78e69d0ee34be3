// Time per transaction against a libmodbus server on loopback, each a fresh
// connection and an FC 3 read of 10 registers: our client on a blocking Qt
// event loop as the application runs it, libmodbus's own client, and the
// floor (blocking socket, connect, send, recv, close: no event loop, no
// checks), with the server on the clients' processor and on another one.
//
// The ratios come from interleaved blocks (a few transactions of each client
// in turn, rotating who goes first, many rounds), and each figure is the
// median over the blocks, so that a machine whose load drifts during the run
// favours none of them. The Google Benchmark runs before them give the usual
// per-client view. Options of our own:
//   --rounds=N    interleaved rounds per placement (default 300; 0: none)
//   --cpu=N       the clients' processor (default: the one we start on)
// Set QT_NO_GLIB=1 to measure with Qt's own event dispatcher instead of GLib.
#include "modbus/ModbusTCPClient.h"

#include "AllocationCounter.h"
#include "BenchSupport.h"
#include "support/LibmodbusServer.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>
#include <modbus/modbus.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using BenchSupport::median;
using BenchSupport::pinTo;
using BenchSupport::takeOption;
using BenchSupport::threadCpuMicroseconds;

// The two placements of the server: on the clients' processor, on another one.
enum Placement { sameCore, separateCore, placements };
const char* const placementNames[placements] = {"same core", "separate core"};
std::array<std::uint16_t, placements> serverPorts{};

const std::uint8_t requestFrame[] = {0, 1, 0, 0, 0, 6, 1, 3, 0, 0, 0, 10};
constexpr std::size_t answerLength = 9 + 2 * 10;

// One FC 3 read of 10 registers with libmodbus's client.
bool libmodbusTransaction(std::uint16_t port) {
    std::uint16_t registers[10];
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", port);
    if (ctx == nullptr) {
        return false;
    }
    const bool ok = modbus_connect(ctx) == 0 && modbus_read_registers(ctx, 0, 10, registers) == 10;
    modbus_close(ctx);
    modbus_free(ctx);
    benchmark::DoNotOptimize(registers);
    return ok;
}

// The same with ours, `count` transactions one after the other in a running
// event loop that blocks while it waits, as in the application.
QCoro::Task<bool> quillonChain(ModbusTCPClient& client, ModbusTCPRequest request, int count) {
    for (int i = 0; i < count; ++i) {
        const ModbusTCPResult result = co_await client.performTransaction(request);
        const auto* success = result.get<ModbusTCPResult::Success>();
        if (success == nullptr || success->response.pdu.size() != answerLength - 7) {
            co_return false;
        }
    }
    co_return true;
}

bool quillonTransactions(ModbusTCPClient& client, const ModbusTCPRequest& request, int count) {
    QEventLoop loop;
    std::optional<bool> ok;
    auto task = quillonChain(client, request, count).then([&](bool value) {
        ok = value;
        loop.quit();
    });
    if (!ok) {
        loop.exec();
    }
    return *ok;
}

// The floor: the same exchange with blocking calls and nothing else.
bool floorTransaction(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
              ::send(fd, requestFrame, sizeof requestFrame, MSG_NOSIGNAL) == sizeof requestFrame;
    std::uint8_t answer[260];
    std::size_t filled = 0;
    while (ok && filled < answerLength) {
        const ssize_t got = ::recv(fd, answer + filled, sizeof answer - filled, 0);
        ok = got > 0;
        filled += ok ? static_cast<std::size_t>(got) : 0;
    }
    ::close(fd);
    return ok && filled == answerLength;
}

ModbusTCPRequest readTenRegisters(std::uint16_t port) {
    return ModbusTCPRequest{ModbusTCPEndpoint{"127.0.0.1", port, 1},
                            {0x03, 0x00, 0x00, 0x00, 0x0A}};
}

enum Client { libmodbus, ours, blockingSocket, clients };
const char* const clientNames[clients] = {"libmodbus client", "ours", "floor (blocking socket)"};

// `count` transactions of one client, one after the other.
bool transactions(Client which, ModbusTCPClient& client, std::uint16_t port, int count) {
    if (which == ours) {
        return quillonTransactions(client, readTenRegisters(port), count);
    }
    for (int i = 0; i < count; ++i) {
        if (!(which == libmodbus ? libmodbusTransaction(port) : floorTransaction(port))) {
            return false;
        }
    }
    return true;
}

// Each iteration is a batch of 10 transactions (ours in one running loop).
constexpr int batch = 10;

void perClient(benchmark::State& state) {
    const auto which = static_cast<Client>(state.range(0));
    const auto placement = static_cast<std::size_t>(state.range(1));
    ModbusTCPClient client;
    for (auto _ : state) {
        if (!transactions(which, client, serverPorts[placement], batch)) {
            state.SkipWithError("transaction failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * batch);
    state.SetLabel(std::string(clientNames[which]) + ", " + placementNames[placement]);
}

// This thread's time in user space, in microseconds. The kernel accounts it
// in whole ticks, so only a sum over many blocks means anything.
// This thread's user time in microseconds and its voluntary context switches
// (the times it went to sleep waiting).
struct ThreadUsage {
    double userMicroseconds = 0;
    double sleeps = 0;
};
ThreadUsage threadUsage() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {static_cast<double>(usage.ru_utime.tv_sec) * 1e6 +
                static_cast<double>(usage.ru_utime.tv_usec),
            static_cast<double>(usage.ru_nvcsw)};
}

struct Medians {
    std::array<double, clients> real{};   // microseconds of wall-clock time per transaction
    std::array<double, clients> cpu{};    // microseconds of this thread's processor time
    std::array<double, clients> user{};   // of which in user space (mean, not median)
    std::array<double, clients> sleeps{}; // voluntary context switches (mean)
};

// Rounds of blocks, each client's block in turn, rotating who goes first.
std::optional<Medians> interleaved(std::uint16_t port, int rounds) {
    ModbusTCPClient client;
    using Clock = std::chrono::steady_clock;
    std::array<std::vector<double>, clients> real;
    std::array<std::vector<double>, clients> cpu;
    std::array<double, clients> user{};
    std::array<double, clients> sleeps{};
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t turn = 0; turn < clients; ++turn) {
            const auto which =
                static_cast<Client>((static_cast<std::size_t>(round) + turn) % clients);
            const auto start = Clock::now();
            const double cpuStart = threadCpuMicroseconds();
            const ThreadUsage usageStart = threadUsage();
            if (!transactions(which, client, port, batch)) {
                std::fprintf(stderr, "transaction failed (%s)\n", clientNames[which]);
                return std::nullopt;
            }
            real[which].push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start).count() / batch);
            cpu[which].push_back((threadCpuMicroseconds() - cpuStart) / batch);
            const ThreadUsage usageEnd = threadUsage();
            user[which] += usageEnd.userMicroseconds - usageStart.userMicroseconds;
            sleeps[which] += usageEnd.sleeps - usageStart.sleeps;
        }
    }
    Medians medians;
    for (std::size_t i = 0; i < clients; ++i) {
        medians.real[i] = median(real[i]);
        medians.cpu[i] = median(cpu[i]);
        medians.user[i] = user[i] / (rounds * batch);
        medians.sleeps[i] = sleeps[i] / (rounds * batch);
    }
    return medians;
}

} // namespace

BENCHMARK(perClient)
    ->ArgsProduct({{libmodbus, ours, blockingSocket}, {sameCore, separateCore}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    const int rounds = takeOption(argc, argv, "rounds").value_or(300);
    // All clients on one processor, pinned before Qt starts any thread.
    const int clientCpu = takeOption(argc, argv, "cpu").value_or(std::max(0, sched_getcpu()));
    if (!pinTo(clientCpu)) {
        std::fprintf(stderr, "could not pin to processor %d\n", clientCpu);
        return 1;
    }
    QCoreApplication app(argc, argv);

    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    const int otherCpu = static_cast<int>((clientCpu + 1) % std::max(2L, processors));
    std::array<LibmodbusServer, placements> servers;
    for (int placement = 0; placement < placements; ++placement) {
        LibmodbusServer::Options options;
        options.cpu = placement == sameCore ? clientCpu : otherCpu;
        if (!servers[placement].start(options)) {
            std::fprintf(stderr, "%s\n", servers[placement].errorText().c_str());
            return 1;
        }
        serverPorts[placement] = servers[placement].port();
    }
    std::printf("clients on processor %d; servers on %d (same core) and %d (separate core)\n",
                clientCpu, clientCpu, otherCpu);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    {
        // What a transaction allocates on our side, this benchmark's caller included.
        constexpr int counted = 100;
        ModbusTCPClient client;
        AllocationCounter::Scope counting;
        if (!transactions(ours, client, serverPorts[separateCore], counted)) {
            return 1;
        }
        std::printf("ours: %.1f allocations per transaction, the largest %zu bytes\n",
                    double(counting.tally().count) / counted, counting.tally().largest);
    }
    for (int placement = 0; rounds > 0 && placement < placements; ++placement) {
        const auto medians = interleaved(serverPorts[placement], rounds);
        if (!medians) {
            return 1;
        }
        std::printf("\n%s, interleaved medians per transaction (real / client processor time, "
                    "its mean user part, mean sleeps; ratio to libmodbus):\n",
                    placementNames[placement]);
        for (std::size_t i = 0; i < clients; ++i) {
            std::printf("  %-26s %7.1f / %6.1f us (user %5.1f, sleeps %4.2f)   %.3f / %.3f\n",
                        clientNames[i], medians->real[i], medians->cpu[i], medians->user[i],
                        medians->sleeps[i], medians->real[i] / medians->real[libmodbus],
                        medians->cpu[i] / medians->cpu[libmodbus]);
        }
        std::printf("  ours / libmodbus %.3f (goal: at most 1.05), floor / libmodbus %.3f\n",
                    medians->real[ours] / medians->real[libmodbus],
                    medians->real[blockingSocket] / medians->real[libmodbus]);
    }
    return 0;
}
