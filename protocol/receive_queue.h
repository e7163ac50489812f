// Received messages and the reassembly of the byte stream into length-prefixed frames.
#pragma once

#include "protocol/message_queue.h"

#include <cstdint>

// A frame is a little-endian int32 total length (counting itself), a type byte and the message's fields.
constexpr int kFrameHeaderSize = 4;
constexpr int kMinFrameLength = 5;
// Above the largest frame of the protocol (a 99,999-byte file relayed to a client: 100,012 bytes).
constexpr int kMaxFrameLength = 131072;

// Append results.
constexpr int kAppendDone = 0;
constexpr int kAppendNothing = 1;
constexpr int kAppendNoMemory = 2;

// ExtractFrame results.
constexpr int kExtractMore = 0;         // a frame was cut and bytes remain
constexpr int kExtractNoBuffer = 2;     // nothing held
constexpr int kExtractIncomplete = 3;   // fewer than 4 bytes, or fewer than the announced length
constexpr int kExtractNoNode = 4;       // no message could be allocated; the frame stays in the buffer
constexpr int kExtractEmptied = 5;      // a frame was cut and the buffer is now empty
constexpr int kExtractNoRemainder = 6;  // memory for the remainder could not be had
constexpr int kExtractNoRemainder2 = 7; // likewise (kept for callers that test both)
constexpr int kExtractBadLength = 8;    // the length word lies outside 5 to 131,072: the stream is broken

// One received message: the frame without its length word, type byte first.
class ReceivedMessage : public MessageNode {
public:
    ~ReceivedMessage() override { delete[] payload; }

    int32_t payloadSize = 0;
    uint8_t* payload = nullptr;
    // 0 (null) on the client; the server's connection entry the message came from.
    void* tag = nullptr;
    // Which use of the tag's entry it came from: entries are reused, so the holder tells old messages apart.
    uint32_t tagSerial = 0;
};

class ReceiveQueue : public MessageQueue<ReceivedMessage> {
public:
    ~ReceiveQueue() override { DropBuffer(); }

    // Forgets nodes and buffer without freeing: only for a queue known to be empty or cleared.
    void Reset() override;

    // Adds received bytes behind those already held: kAppendDone, kAppendNothing (null or n <= 0),
    // kAppendNoMemory (buffer unchanged).
    int Append(const uint8_t* bytes, int n);

    // Cuts the first complete frame into a new message of target (this queue when null) with the tag. A length
    // word above maxLength breaks the stream as one above the protocol's bound does: a holder that expects only
    // small messages from a peer lowers it.
    int ExtractFrame(ReceiveQueue* target, void* tag, int32_t maxLength = kMaxFrameLength);

    // Append, then cut every complete frame. 0 when the stream is sound; otherwise the failing result
    // (Append's or ExtractFrame's) after the held bytes were dropped: the holder must close the connection,
    // since nothing that follows can be framed any more.
    int AppendAndCut(const uint8_t* bytes, int n, ReceiveQueue* target, void* tag, int32_t maxLength = kMaxFrameLength);

    // Frees the reassembly buffer.
    void DropBuffer();

    // The reassembly buffer: bytes of frames not yet complete, null when empty.
    uint8_t* buffer = nullptr;
    int32_t length = 0;

private:
    // After a large read has been cut, what is left of a frame is kept in a buffer of about its own size.
    void Shrink();

    int32_t capacity_ = 0;
};
