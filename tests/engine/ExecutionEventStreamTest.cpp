// The event stream on its own: in-order buffering until read, the explicit
// end, nothing after the end, one reader at a time, and a waiting reader
// resumed from the event loop rather than inside send or finish.
#include "engine/ExecutionEventStream.h"
#include "EngineTestSupport.h"
#include "support/OwnedCoroutine.h"

#include <gtest/gtest.h>

#include <coroutine>
#include <memory>
#include <optional>

namespace {

// Events sent after finish() are dropped, and a second finish() changes nothing, so only the two
// events sent before the end stay buffered.
TEST(ExecutionEventStreamTest, BuffersInOrderEndsExplicitlyAndDropsWhatComesAfterTheEnd) {
    auto channel = std::make_shared<ExecutionEventChannel>();
    const QUuid requestID = QUuid::createUuid();
    channel->send(ExecutionEvent::started());
    channel->send(ExecutionEvent::requestStarted(requestID));
    channel->finish();
    channel->send(ExecutionEvent::completed(ExecutionResult::success())); // after the end
    channel->finish();
    EXPECT_EQ(channel->bufferedCount(), 2U);

    // The stream has already ended, so the reader's coroutine runs through both buffered events
    // and its end inside startReading.
    auto reader = startReading(ExecutionEventStream(channel));
    EXPECT_TRUE(reader->ended); // nothing to wait for
    EXPECT_EQ(reader->events,
              (std::vector<ExecutionEvent>{ExecutionEvent::started(),
                                           ExecutionEvent::requestStarted(requestID)}));
}

// A reader that waits on an empty stream is resumed only when the event loop turns, never inside
// send() or finish().
TEST(ExecutionEventStreamTest, WaitingReaderIsResumedFromTheEventLoop) {
    auto channel = std::make_shared<ExecutionEventChannel>();
    auto reader = startReading(ExecutionEventStream(channel));
    EXPECT_FALSE(reader->ended);

    channel->send(ExecutionEvent::started());
    EXPECT_TRUE(reader->events.empty()) << "not resumed inside send()";
    drainEvents();
    // One drain delivers the event, and the reader is again waiting because there is no end yet.
    EXPECT_EQ(reader->events.size(), 1U);

    channel->send(ExecutionEvent::completed(ExecutionResult::cancelled()));
    channel->finish();
    // The completed event and the end are both pending, but the reader is still not resumed until
    // the loop runs.
    EXPECT_FALSE(reader->ended) << "not resumed inside finish()";
    drainEvents();
    EXPECT_TRUE(reader->ended);
    EXPECT_EQ(reader->events.size(), 2U);
}

// The nested optional tells the cases apart: an empty outer value means next() has not completed,
// and an empty inner value means it completed with no event.
TEST(ExecutionEventStreamTest, SecondReaderWhileOneWaitsGetsNothing) {
    auto channel = std::make_shared<ExecutionEventChannel>();
    ExecutionEventStream stream(channel);
    std::optional<std::optional<ExecutionEvent>> first;
    std::optional<std::optional<ExecutionEvent>> second;
    const auto read = [](ExecutionEventStream& from,
                         std::optional<std::optional<ExecutionEvent>>& into) -> QCoro::Task<> {
        into = co_await from.next();
    };
    auto firstReader = read(stream, first);
    // A second next() while the first still waits completes at once with no event; the first
    // reader keeps its place.
    auto secondReader = read(stream, second);
    ASSERT_TRUE(second.has_value());
    EXPECT_FALSE(second->has_value());
    EXPECT_FALSE(first.has_value());

    channel->send(ExecutionEvent::started());
    drainEvents();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, ExecutionEvent::started());
    // After the one event has been read and before finish(), the stream is not at its end.
    EXPECT_FALSE(stream.atEnd());
    channel->finish();
    // finish() with nothing buffered sets atEnd at once, without a turn of the loop.
    EXPECT_TRUE(stream.atEnd());
}

// A reader destroyed while it waits (its window closed, say) is no longer the
// stream's reader: nothing resumes it, and the next reader reads on.
TEST(ExecutionEventStreamTest, ReaderDestroyedWhileWaitingLeavesTheStreamToTheNext) {
    // The waiting coroutine is an OwnedCoroutine, so leaving the block destroys its frame while it
    // is suspended in next().
    auto channel = std::make_shared<ExecutionEventChannel>();
    ExecutionEventStream stream(channel);
    bool resumed = false;
    {
        const auto read = [](ExecutionEventStream& from,
                             bool& done) -> OwnedCoroutine<std::suspend_never> {
            co_await from.next();
            done = true;
        };
        const OwnedCoroutine<std::suspend_never> waiting = read(stream, resumed);
        // The coroutine is suspended at the co_await, not finished.
        EXPECT_FALSE(waiting.handle.done());
    }
    // This event is buffered for the stream and does not go to the destroyed reader.
    channel->send(ExecutionEvent::started());
    drainEvents();
    EXPECT_FALSE(resumed);

    std::optional<std::optional<ExecutionEvent>> next;
    const auto readNext = [](ExecutionEventStream& from,
                             std::optional<std::optional<ExecutionEvent>>& into) -> QCoro::Task<> {
        into = co_await from.next();
    };
    // A new reader gets the buffered event at once, inside this call.
    auto reader = readNext(stream, next);
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(*next, ExecutionEvent::started());
}

// The final result of a single Request, from its request result.
TEST(ExecutionResultTest, FinalResultOfASingleRequest) {
    using R = RequestExecutionResult;
    using O = DeviceIdentificationCategoryOutcome;
    // ofRequest maps a single Request's result to the execution's final result. Success and a
    // device identification whose categories all succeeded give success, and cancelled gives
    // cancelled. Any other result, including an identification with one partial category, gives
    // requestFailed carrying the request result.
    const QUuid id = QUuid::createUuid();
    const auto read = O::success(DeviceIdentificationResult{1, 0x83, {{0, "Vendor"}}});
    const auto partial =
        O::partial(DeviceIdentificationResult{2, 0x83, {}}, DeviceIdentificationFailure::timeout());
    const auto both = R::deviceIdentification({read, read});
    // One fully read category plus one partial category is enough to make the whole Request fail.
    const auto regularPartial = R::deviceIdentification({read, partial});

    EXPECT_EQ(ExecutionResult::ofRequest(id, R::success({})), ExecutionResult::success());
    EXPECT_EQ(ExecutionResult::ofRequest(id, both), ExecutionResult::success());
    EXPECT_EQ(ExecutionResult::ofRequest(id, regularPartial),
              ExecutionResult::requestFailed(id, regularPartial));
    EXPECT_EQ(ExecutionResult::ofRequest(id, R::cancelled()), ExecutionResult::cancelled());
    for (const auto& failure :
         {R::deviceBusy(), R::deviceBusyTimeout(), R::timeout(), R::modbusException(2),
          R::connectionFailed("x"), R::invalidResponse("y"), R::invalidRequest("z")}) {
        // describe(failure) names the failing case in the message, because the loop runs several
        // cases through one assertion.
        EXPECT_EQ(ExecutionResult::ofRequest(id, failure),
                  ExecutionResult::requestFailed(id, failure))
            << describe(failure);
    }
}

} // namespace
