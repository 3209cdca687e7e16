/*
 * Posts messages, calls Update and compares the order in which they arrive. Immediate messages go
 * first, from the highest band to the lowest and in posting order within a band; delayed ones that
 * have come due follow by due time, with bands ignored. Local messages reach a Receiver in the
 * scene, which logs their types in delivered, and global ones reach a fake game server. The
 * fixture deletes both singletons after each test, so no message or object carries over to the
 * next.
 */
#include "core/ZMessagePacket.h"
#include "core/ZMessageServer.h"
#include "scene/ZSceneManager.h"
#include "support/UnitFakes.h"
#include "units/ZEUnitCommandData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {
// A scene object (a trigger, class id 16) that records the type of every message it handles and may act
// during the delivery.
class Receiver : public ZObject
{
public:
    // The log belongs to the caller and is held by reference, so it has to outlive the receiver.
    Receiver(uint32_t counter, std::vector<uint32_t>& log)
        : m_Log(log)
    {
        SetClassID(16);
        // The low 12 bits hold the class id and the bits above them the counter: counter 1 gives
        // 4096 + 16 = 4112.
        SetObjID((counter << 12) | 16u);
    }
    bool HandleMessage(ZMessagePacket* packet) override
    {
        // Recorded before the callback runs, so a message stands in the log ahead of anything its
        // handler sets off.
        m_Log.push_back(packet->Message.Type);
        if (OnMessage)
            OnMessage(*packet);
        return true;
    }
    std::function<void(ZMessagePacket&)> OnMessage;

private:
    std::vector<uint32_t>& m_Log;
};

ZMessage Message(uint32_t type)
{
    return ZMessage{type, 0, 0};
}

class MessageServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = ZMessageServer::GetInstancePtr();
        receiver = new Receiver(1, delivered);
        ZSceneManager::GetInstance().AddObject(receiver);
        // This gives up the fixture's own reference, so the pointer may be used only while the
        // scene holds the object.
        receiver->Release(); // the scene keeps it
    }
    void TearDown() override
    {
        ZMessageServer::DeleteInstance();
        ZSceneManager::DeleteInstance();
    }

    void Post(uint32_t type, ZMessagePriority band, float delay = 0.0f)
    {
        ZMessage message = Message(type);
        // The receiver is its own sender here, and a null pointer with size 0 means that no data
        // is attached.
        server->PostLocalMessage(message, receiver, receiver, delay, band, nullptr, 0);
    }

    ZMessageServer* server = nullptr;
    Receiver* receiver = nullptr;
    std::vector<uint32_t> delivered;
};
} // namespace

TEST_F(MessageServerTest, DeliversByBandThenPostingOrderThenDueTime)
{
    struct PostedMessage
    {
        uint32_t type;
        ZMessagePriority band;
        float delay;
    };
    struct Step
    {
        float dt;
        std::vector<uint32_t> expected;
    };
    struct Case
    {
        const char* name;
        std::vector<PostedMessage> posts;
        std::vector<Step> steps;
    };
    // A message with delay 0.5 does not arrive after 0.4 but does once another 0.1 has passed. A
    // negative delay counts as delayed and already due, so it arrives in the same Update but
    // behind the immediate messages.
    const Case cases[] = {
        {"bands 2, 1, 0", {{1, ZMP_LOW, 0}, {2, ZMP_HIGH, 0}, {3, ZMP_NORMAL, 0}}, {{0.0f, {2, 3, 1}}}},
        {"posting order within a band",
         {{1, ZMP_NORMAL, 0}, {2, ZMP_LOW, 0}, {3, ZMP_NORMAL, 0}, {4, ZMP_HIGH, 0}, {5, ZMP_LOW, 0}},
         {{0.0f, {4, 1, 3, 2, 5}}}},
        {"due at 0.5", {{1, ZMP_LOW, 0.5f}}, {{0.4f, {}}, {0.1f, {1}}}},
        {"equal due times keep posting order",
         {{1, ZMP_LOW, 0.3f}, {2, ZMP_HIGH, 0.2f}, {3, ZMP_LOW, 0.2f}, {4, ZMP_NORMAL, 0.3f}},
         {{1.0f, {2, 3, 1, 4}}}},
        {"negative delay after the immediate ones", {{1, ZMP_LOW, -1.0f}, {2, ZMP_LOW, 0}}, {{0.0f, {2, 1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one server, so each has to start with an empty queue.
        server->ResetMessages();
        for (const PostedMessage& post : c.posts)
            Post(post.type, post.band, post.delay);
        for (const Step& step : c.steps) {
            delivered.clear();
            server->Update(step.dt);
            EXPECT_EQ(delivered, step.expected);
        }
        EXPECT_TRUE(server->IsEmpty());
    }
}

TEST_F(MessageServerTest, HandlersMayPostAndReset)
{
    // The handler calls the server while Update is still delivering, so the queue changes under
    // the running loop.
    receiver->OnMessage = [this](ZMessagePacket& packet) {
        EXPECT_FALSE(server->IsEmpty()); // the message being delivered still counts
        switch (packet.Message.Type) {
        case 1: // immediate posts immediate: same Update, higher band first
            Post(10, ZMP_LOW);
            Post(11, ZMP_HIGH);
            break;
        case 2: // delayed posts immediate: next Update
            Post(20, ZMP_HIGH);
            break;
        case 3: // resets, then posts: nothing is freed twice and the new messages keep band order
            server->ResetMessages();
            Post(31, ZMP_LOW);
            Post(30, ZMP_HIGH);
            break;
        default:
            break;
        }
    };

    Post(2, ZMP_LOW, 0.1f);
    Post(1, ZMP_LOW);
    Post(5, ZMP_LOW);
    server->Update(0.2f);
    // Message 1 posts 10 and 11 while 5 is waiting. The high band puts 11 ahead of 5, and 10 lines
    // up behind it. Delayed message 2 comes last, and the 20 it posts waits for the next Update.
    EXPECT_EQ(delivered, (std::vector<uint32_t>{1, 11, 5, 10, 2}));
    delivered.clear();
    server->Update(0.0f);
    EXPECT_EQ(delivered, (std::vector<uint32_t>{20}));

    delivered.clear();
    Post(3, ZMP_HIGH);
    Post(4, ZMP_LOW);       // dropped by the reset
    Post(6, ZMP_LOW, 1.0f); // dropped by the reset
    server->Update(0.0f);
    // The reset made during message 3 removes 4 and 6, but 30 and 31, posted after it, still go
    // out in the same Update, the high band first.
    EXPECT_EQ(delivered, (std::vector<uint32_t>{3, 30, 31}));
    EXPECT_TRUE(server->IsEmpty());
}

TEST_F(MessageServerTest, AttachedDataIsTheServersOwnCopyOfAStruct)
{
    _ZEUnitCommandData received;
    // Both flags start at the opposite of the expected result, so the test fails if the handler
    // never runs.
    bool readWhole = false;
    bool readAsOther = true;
    receiver->OnMessage = [&](ZMessagePacket& packet) {
        EXPECT_EQ(packet.DataSize, sizeof(_ZEUnitCommandData));
        readWhole = packet.GetData(received);
        // GetData refuses a type whose size differs from that of the attached data, and a 4-byte
        // word is smaller than the record.
        uint32_t word = 0;
        readAsOther = packet.GetData(word);
    };
    {
        _ZEUnitCommandData order(nullptr, ZVector3(12.0f, 0.0f, 34.0f));
        ZMessage move = {12, 0, 2};
        server->PostLocalMessage(move, receiver, receiver, 0.0f, ZMP_LOW, order);
        order.Position = ZVector3(); // the sender's record may change or go right after posting
    }
    // The sender's record is gone by now, so the values can only come from the copy made when the
    // message was posted.
    server->Update(0.0f);
    ASSERT_TRUE(readWhole);
    EXPECT_FALSE(readAsOther);
    EXPECT_FLOAT_EQ(received.Position.x, 12.0f);
    EXPECT_FLOAT_EQ(received.Position.z, 34.0f);
}

TEST_F(MessageServerTest, RoutesLocalToTheReceiverAndGlobalToTheGameServer)
{
    // Nothing here hands this object to the message server; it is enough that it exists while
    // Update runs.
    unittest::FakeGameServer gameServer;
    std::vector<uint32_t> global;
    gameServer.OnMessage = [&global](ZMessagePacket* packet) { global.push_back(packet->Message.Type); };

    Receiver gone(9, delivered); // never added to the scene
    ZObject sender;
    sender.SetObjID((3u << 12) | 22u);
    ZObject serverSelf;
    serverSelf.SetObjID(ZMessageServer::GameServerID);

    ZMessage m1 = Message(1), m2 = Message(2), m3 = Message(3), m4 = Message(4);
    server->PostLocalMessage(m1, &sender, receiver, 0.0f, ZMP_LOW, nullptr, 0);
    // The pointer is valid and has an id, but delivery looks the receiver up in the scene, where
    // it was never added.
    server->PostLocalMessage(m2, &sender, &gone, 0.0f, ZMP_LOW, nullptr, 0);
    server->PostGlobalMessage(m3, &sender, 0.0f, ZMP_LOW, nullptr, 0);
    // A global message may come without a sender.
    server->PostGlobalMessage(m4, nullptr, 0.0f, ZMP_LOW, nullptr, 0);
    server->Update(0.0f);
    EXPECT_EQ(delivered, std::vector<uint32_t>{1}); // the unknown receiver's message is dropped
    EXPECT_EQ(global, (std::vector<uint32_t>{3, 4}));

    // A global message from the game server itself goes to its receiver id like a local one.
    ZMessagePacket packet;
    // The packet is filled in by hand because its sender id and receiver id both matter here, and
    // PostGlobalMessage takes no receiver.
    packet.Message = Message(5);
    packet.Local = 0;
    packet.SenderID = ZMessageServer::GameServerID;
    packet.ReceiverID = receiver->GetObjID();
    server->PostMessageA(packet);
    server->Update(0.0f);
    EXPECT_EQ(delivered, (std::vector<uint32_t>{1, 5}));
    EXPECT_EQ(global.size(), 2u);
}

TEST_F(MessageServerTest, RefusesWhatItCouldNotDeliverSafely)
{
    ZMessagePacket outOfBand;
    outOfBand.Message = Message(1);
    // The bands run from 0 to 2, so 7 has no queue to go into and the packet is refused.
    outOfBand.Priority = static_cast<ZMessagePriority>(7);
    outOfBand.Local = 1;
    outOfBand.ReceiverID = receiver->GetObjID();
    server->PostMessageA(outOfBand);

    ZMessage m = Message(2);
    server->PostLocalMessage(m, receiver, nullptr, 0.0f, ZMP_LOW, nullptr, 0);
    // NaN compares false with every number, so such a message could neither be sorted by due time
    // nor ever come due.
    server->PostLocalMessage(m, receiver, receiver, std::nanf(""), ZMP_LOW, nullptr, 0);
    // Checked before any Update, which shows that all three were refused when posted and not
    // dropped at delivery.
    EXPECT_TRUE(server->IsEmpty());

    // Data without a pointer carries no size.
    receiver->OnMessage = [](ZMessagePacket& packet) {
        EXPECT_EQ(packet.Data, nullptr);
        EXPECT_EQ(packet.DataSize, 0u);
    };
    // The claimed size of 64 is reset to 0 because the pointer is null. The message itself is
    // still delivered.
    server->PostLocalMessage(m, receiver, receiver, 0.0f, ZMP_LOW, nullptr, 64);
    server->Update(0.0f);
    EXPECT_EQ(delivered, std::vector<uint32_t>{2});
}
