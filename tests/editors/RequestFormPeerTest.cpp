// Requests edited through the form, run by the real engine against Debian's
// pymodbus server, and read back with libmodbus: the server must then hold
// exactly what was ticked and typed.
#include "editors/RequestRangeView.h"
#include "editors/ToggleMatrixView.h"
#include "editors/ValueMatrixView.h"

#include "RequestFormTestSupport.h"
#include "engine/EngineTestSupport.h"
#include "support/EngineHarness.h"
#include "support/PymodbusServer.h"

#include <gtest/gtest.h>

#include <modbus.h>

#include <cstdint>
#include <vector>

using DBSchemaV1::DBModelRequest;

namespace {

class RequestFormPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        PymodbusServer::Configuration configuration;
        // Every coil starts on and every holding register at 0xFFFF, so written values stand out
        // and untouched neighbours stay recognisable.
        configuration.coils.assign(100, true);
        configuration.holdingRegisters.assign(100, 0xFFFF);
        ASSERT_TRUE(server.start(configuration)) << server.errorText();
    }

    DBModelRequest* request(std::uint8_t code) {
        // A request for the server's own device with the given function code.
        return harness.store.request(harness.store.device(server.port()),
                                     harness.store.function(code));
    }

    // Runs the Request through the engine to its end; the final event.
    ExecutionEvent run(const DBModelRequest& request) {
        const QUuid id = harness.engine().startRequest(request);
        auto stream = harness.engine().eventStream(id);
        EXPECT_TRUE(stream.has_value());
        // With no stream there is nothing to wait for; the empty event then fails the caller's
        // comparison.
        if (!stream) {
            return {};
        }
        const auto reader = startReading(std::move(*stream));
        // Waits until the reader sees the stream end; the last event received is the run's
        // outcome.
        EXPECT_TRUE(waitUntil([&] { return reader->ended; }));
        return reader->events.empty() ? ExecutionEvent{} : reader->events.back();
    }

    // Reads the server's tables with a client of its own.
    template <class Read> void readBack(Read read) {
        modbus_t* client = modbus_new_tcp("127.0.0.1", server.port());
        ASSERT_NE(client, nullptr);
        ASSERT_EQ(modbus_connect(client), 0) << modbus_strerror(errno);
        // Closing and freeing run only after read returns; a failing ASSERT inside read ends only
        // the lambda.
        read(client);
        modbus_close(client);
        modbus_free(client);
    }

    static RequestRangeView* rangeView(const ShownRequestForm& shown) {
        return qobject_cast<RequestRangeView*>(shown.form->parameterViewWidget());
    }

    PymodbusServer server;
    EngineHarness harness;
};

TEST_F(RequestFormPeerTest, WriteMultipleCoilsSendsTheTickedCoils) {
    auto* coils = request(15);
    ShownRequestForm shown(harness.context(), *coils);
    // The start field takes 10 as 0x10, as the read-back shows: the written coils are 0x10 to
    // 0x19, with 0x0F and 0x1A just outside.
    typeAndReturn(shown.startField(), "10");
    typeAndReturn(shown.quantityField(), "10");
    ToggleMatrixView* matrix = rangeView(shown)->toggleMatrix();
    ASSERT_EQ(matrix->visibleCount(), 10);
    // Ticking cells 0, 2, 3 and 9 turns on coils 0x10, 0x12, 0x13 and 0x19; the six unticked coils
    // are sent off, although the server held them on.
    for (const int cell : {0, 2, 3, 9}) {
        clickCell(matrix, cell);
    }

    EXPECT_EQ(run(*coils), ExecutionEvent::completed(ExecutionResult::success()));

    readBack([](modbus_t* client) {
        // Twelve bits from 0x0F: one coil before the write, the ten written and one after.
        std::vector<std::uint8_t> bits(12);
        ASSERT_EQ(modbus_read_bits(client, 0x0F, 12, bits.data()), 12);
        // 0x0F and 0x1A lie outside the write and keep their state.
        EXPECT_EQ(bits, (std::vector<std::uint8_t>{1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 1, 1}));
    });
}

TEST_F(RequestFormPeerTest, WriteMultipleRegistersSendsTheTypedValues) {
    auto* registers = request(16);
    ShownRequestForm shown(harness.context(), *registers);
    // Start 20 is taken as 0x20 and quantity 4 as a count, so registers 0x20 to 0x23 are written.
    typeAndReturn(shown.startField(), "20");
    typeAndReturn(shown.quantityField(), "4");
    ValueMatrixView* matrix = rangeView(shown)->valueMatrix();
    ASSERT_EQ(matrix->visibleCount(), 4);
    // Values are typed in hex in either case: 1 gives 0x0001, a5a5 gives 0xA5A5, FFFE gives
    // 0xFFFE.
    const QStringList typed{"1", "a5a5", "0", "FFFE"};
    for (int cell = 0; cell < 4; ++cell) {
        typeAndReturn(matrix->field(cell), typed[cell]);
    }

    EXPECT_EQ(run(*registers), ExecutionEvent::completed(ExecutionResult::success()));

    readBack([](modbus_t* client) {
        // Six registers from 0x1F surround the four written ones with untouched 0xFFFF neighbours.
        std::vector<std::uint16_t> values(6);
        ASSERT_EQ(modbus_read_registers(client, 0x1F, 6, values.data()), 6);
        EXPECT_EQ(values,
                  (std::vector<std::uint16_t>{0xFFFF, 0x0001, 0xA5A5, 0x0000, 0xFFFE, 0xFFFF}));
    });
}

} // namespace
