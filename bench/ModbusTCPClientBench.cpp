// Transactions per second against one libmodbus server on loopback, each a
// fresh connection and an FC 3 read of 10 registers: our client and
// libmodbus's own client, with two references that show where the time goes
// (bare QTcpSocket signal handlers; a raw socket watched by QSocketNotifiers),
// all in the same run on the same processor (the server on another one).
//
// The ratios come from interleaved blocks (a few transactions of each client
// in turn, many rounds), so that a machine whose load drifts during the run
// does not favour whichever ran in the quiet moment; the Google Benchmark
// runs before them give the usual per-client view. Set QT_NO_GLIB=1 to
// measure with Qt's own event dispatcher instead of the GLib one.
#include "modbus/ModbusTCPClient.h"

#include "support/LibmodbusServer.h"

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QSocketNotifier>
#include <QTcpSocket>

#include <benchmark/benchmark.h>
#include <modbus/modbus.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

std::uint16_t serverPort = 0;

// One FC 3 read of 10 registers with libmodbus's client.
bool libmodbusTransaction() {
    std::uint16_t registers[10];
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", serverPort);
    if (ctx == nullptr) {
        return false;
    }
    const bool ok = modbus_connect(ctx) == 0 && modbus_read_registers(ctx, 0, 10, registers) == 10;
    modbus_close(ctx);
    modbus_free(ctx);
    benchmark::DoNotOptimize(registers);
    return ok;
}

// The same with ours, on the Qt event loop as the application runs it.
bool quillonTransaction(ModbusTCPClient& client, const ModbusTCPRequest& request) {
    std::optional<ModbusTCPResult> result;
    auto task = client.performTransaction(request).then(
        [&result](ModbusTCPResult value) { result = std::move(value); });
    while (!result) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const auto* success = result->get<ModbusTCPResult::Success>();
    return success != nullptr && success->response.pdu.size() == 22;
}

// The floor that QTcpSocket itself sets: the same exchange as plain signal
// handlers, without time-outs, checks or cancellation.
bool qtSocketTransaction() {
    static const char request[] = {0, 1, 0, 0, 0, 6, 1, 3, 0, 0, 0, 10};
    bool done = false;
    bool ok = false;
    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    QObject::connect(&socket, &QAbstractSocket::connected, [&socket] {
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        socket.write(request, sizeof request);
    });
    QObject::connect(&socket, &QIODevice::readyRead, [&socket, &done, &ok] {
        if (socket.bytesAvailable() >= 29) {
            char answer[29];
            ok = socket.read(answer, sizeof answer) == 29;
            done = true;
        }
    });
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, [&done] { done = true; });
    socket.connectToHost(QStringLiteral("127.0.0.1"), serverPort,
                         QIODevice::ReadWrite | QIODevice::Unbuffered);
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return ok;
}

// The floor of the event loop itself: a raw non-blocking socket watched by
// two QSocketNotifiers, no QTcpSocket.
bool rawSocketTransaction() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(serverPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    bool done = false;
    bool ok = false;
    QSocketNotifier writable(fd, QSocketNotifier::Write);
    QSocketNotifier readable(fd, QSocketNotifier::Read);
    readable.setEnabled(false);
    QObject::connect(&writable, &QSocketNotifier::activated, [&] {
        writable.setEnabled(false);
        static const char request[] = {0, 1, 0, 0, 0, 6, 1, 3, 0, 0, 0, 10};
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        done = ::send(fd, request, sizeof request, MSG_NOSIGNAL) != sizeof request;
        readable.setEnabled(true);
    });
    QObject::connect(&readable, &QSocketNotifier::activated, [&] {
        char answer[260];
        ok = ::recv(fd, answer, sizeof answer, 0) == 29;
        done = true;
    });
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    writable.setEnabled(false);
    readable.setEnabled(false);
    ::close(fd);
    return ok;
}

const ModbusTCPRequest readTenRegisters() {
    return ModbusTCPRequest{ModbusTCPEndpoint{"127.0.0.1", serverPort, 1},
                            {0x03, 0x00, 0x00, 0x00, 0x0A}};
}

void libmodbusClient(benchmark::State& state) {
    for (auto _ : state) {
        if (!libmodbusTransaction()) {
            state.SkipWithError("libmodbus transaction failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void quillonClient(benchmark::State& state) {
    ModbusTCPClient client;
    const ModbusTCPRequest request = readTenRegisters();
    for (auto _ : state) {
        if (!quillonTransaction(client, request)) {
            state.SkipWithError("transaction failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void qtSocketFloor(benchmark::State& state) {
    for (auto _ : state) {
        if (!qtSocketTransaction()) {
            state.SkipWithError("QTcpSocket transaction failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

double threadCpuMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

struct PerTransaction {
    double real = 0; // microseconds of wall-clock time
    double cpu = 0;  // microseconds of this thread's processor time
};

constexpr std::size_t clients = 4; // libmodbus, ours, bare QTcpSocket, raw socket

// Rounds of blocks, each client's block in turn (rotating who goes first);
// the time per transaction of each client.
std::array<PerTransaction, clients> interleaved(int rounds, int perBlock) {
    ModbusTCPClient client;
    const ModbusTCPRequest request = readTenRegisters();
    using Clock = std::chrono::steady_clock;
    std::array<Clock::duration, clients> total{};
    std::array<double, clients> cpu{};
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t turn = 0; turn < clients; ++turn) {
            const std::size_t which = (static_cast<std::size_t>(round) + turn) % clients;
            const auto start = Clock::now();
            const double cpuStart = threadCpuMicroseconds();
            for (int i = 0; i < perBlock; ++i) {
                const bool ok = which == 0   ? libmodbusTransaction()
                                : which == 1 ? quillonTransaction(client, request)
                                : which == 2 ? qtSocketTransaction()
                                             : rawSocketTransaction();
                if (!ok) {
                    std::fprintf(stderr, "transaction failed (client %zu)\n", which);
                    return {};
                }
            }
            total[which] += Clock::now() - start;
            cpu[which] += threadCpuMicroseconds() - cpuStart;
        }
    }
    std::array<PerTransaction, clients> perTransaction{};
    const double count = rounds * perBlock;
    for (std::size_t i = 0; i < clients; ++i) {
        perTransaction[i].real =
            std::chrono::duration<double, std::micro>(total[i]).count() / count;
        perTransaction[i].cpu = cpu[i] / count;
    }
    return perTransaction;
}

bool pinTo(int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

} // namespace

BENCHMARK(libmodbusClient)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(quillonClient)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(qtSocketFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv) {
    // All clients on one processor, pinned before Qt starts any thread; the
    // server on the next one.
    const int clientCpu = std::max(0, sched_getcpu());
    if (!pinTo(clientCpu)) {
        std::fprintf(stderr, "could not pin to processor %d\n", clientCpu);
    }
    QCoreApplication app(argc, argv);

    LibmodbusServer server;
    LibmodbusServer::Options options;
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    if (processors > 1) {
        options.cpu = static_cast<int>((clientCpu + 1) % processors);
    }
    if (!server.start(options)) {
        std::fprintf(stderr, "%s\n", server.errorText().c_str());
        return 1;
    }
    serverPort = server.port();
    std::printf("clients on processor %d, libmodbus server on %s\n", clientCpu,
                options.cpu ? std::to_string(*options.cpu).c_str() : "any");

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto [libmodbus, ours, qtSocket, rawSocket] = interleaved(150, 20);
    if (libmodbus.real > 0) {
        std::printf(
            "interleaved, per transaction (real / client processor time, ratio to libmodbus):\n");
        const std::pair<const char*, PerTransaction> rows[] = {
            {"libmodbus client", libmodbus},
            {"ours", ours},
            {"bare QTcpSocket handlers", qtSocket},
            {"raw socket + QSocketNotifier", rawSocket}};
        for (const auto& [name, time] : rows) {
            std::printf("  %-30s %7.1f / %7.1f us   %.2f / %.2f\n", name, time.real, time.cpu,
                        time.real / libmodbus.real, time.cpu / libmodbus.cpu);
        }
        std::printf("ratio ours/libmodbus %.2f (goal <= 1.10)\n", ours.real / libmodbus.real);
    }
    return 0;
}
