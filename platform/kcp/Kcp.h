#pragma once

// KCP reliable-datagram engine.
//
// The engine owns no clock and no socket: the owner feeds it received datagrams (Input), gives it
// the current time in milliseconds (Update, Check), and receives every datagram to send through the
// output function given at construction. All calls come from one thread at a time (the owner
// serialises them); the output function is called synchronously from inside Update and Flush only,
// and must not call back into the engine.
//
// Wire format (little-endian), one or more segments per datagram, each:
//   conv u32 | cmd u8 | frg u8 | wnd u16 | ts u32 | sn u32 | una u32 | len u32 | len bytes of data
// cmd: 81 push (data), 82 ack, 83 window probe (ask), 84 window size (tell).
// frg counts the fragments of a message still to come, down to 0 on the last one.
// Times and sequence numbers are compared by signed 32-bit difference, so both may wrap.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <vector>

namespace Corvel {

class Kcp {
public:
    // Called with each datagram to send (at most the MTU). The bytes are valid during the call only.
    using Output = std::function<void(std::span<const std::uint8_t>)>;

    // Segment header and commands.
    static constexpr std::uint32_t OVERHEAD = 24;  // bytes of segment header
    static constexpr std::uint8_t CMD_PUSH = 81;
    static constexpr std::uint8_t CMD_ACK = 82;
    static constexpr std::uint8_t CMD_WASK = 83;  // window probe: "tell me your window"
    static constexpr std::uint8_t CMD_WINS = 84;  // window size: "this is my window"

    // Defaults and limits.
    static constexpr std::uint32_t MTU_DEFAULT = 1400;       // bytes
    static constexpr std::uint32_t MTU_MIN = 50;             // bytes
    static constexpr std::uint32_t WND_SND_DEFAULT = 32;     // segments
    static constexpr std::uint32_t WND_RCV_DEFAULT = 128;    // segments
    static constexpr std::uint32_t MAX_FRAGMENTS = 255;      // fragments of one message
    static constexpr std::uint32_t RTO_NODELAY_MIN_MS = 30;  // smallest rto in no-delay mode
    static constexpr std::uint32_t RTO_MIN_MS = 100;         // smallest rto otherwise
    static constexpr std::uint32_t RTO_DEFAULT_MS = 200;     // rto before the first measurement
    static constexpr std::uint32_t RTO_MAX_MS = 60000;
    static constexpr std::uint32_t INTERVAL_DEFAULT_MS = 100;
    static constexpr std::uint32_t INTERVAL_MIN_MS = 10;
    static constexpr std::uint32_t INTERVAL_MAX_MS = 5000;
    static constexpr std::uint32_t DEAD_LINK_DEFAULT = 20;   // transmissions of one segment
    static constexpr std::uint32_t FAST_RESEND_LIMIT = 5;    // transmissions after which fast resend stops
    static constexpr std::uint32_t SSTHRESH_INIT = 2;        // segments
    static constexpr std::uint32_t SSTHRESH_MIN = 2;         // segments
    static constexpr std::uint32_t PROBE_INIT_MS = 7000;     // first window probe after a zero window
    static constexpr std::uint32_t PROBE_LIMIT_MS = 120000;  // longest gap between window probes
    static constexpr std::int32_t CLOCK_JUMP_MS = 10000;     // larger jumps restart the flush timer

    // Return codes (0 or a byte count on success).
    static constexpr int OK = 0;
    static constexpr int ERR_TRUNCATED = -1;          // Input: fewer bytes than a segment header
    static constexpr int ERR_WRONG_CONV = -2;         // Input: segment of another conversation
    static constexpr int ERR_UNKNOWN_CMD = -3;        // Input: cmd is none of 81..84
    static constexpr int ERR_LEN_BEYOND_DATA = -4;    // Input: len larger than the bytes left
    static constexpr int ERR_EMPTY = -5;              // Send of an empty message
    static constexpr int ERR_TOO_MANY_FRAGMENTS = -6; // Send: more fragments than allowed
    static constexpr int ERR_NO_MESSAGE = -7;         // Receive: no complete message waiting
    static constexpr int ERR_BUFFER_TOO_SMALL = -8;   // Receive: the next message does not fit
    static constexpr int ERR_INVALID_ARGUMENT = -9;   // setters: value out of range

    // State values.
    static constexpr int STATE_OK = 0;
    static constexpr int STATE_DEAD = -1;  // a segment reached the dead-link limit of transmissions

    Kcp(std::uint32_t conv, Output output);

    Kcp(const Kcp&) = delete;
    Kcp& operator=(const Kcp&) = delete;

    // nodelay: 0 normal, 1 no-delay (smaller min rto, gentler backoff), 2 no-delay with backoff
    // from the smoothed rto. intervalMs: flush period, clamped to [10, 5000]. resend: fast resend
    // after this many acks that skipped a segment (0 = off). nc: true disables the congestion window.
    void SetNoDelay(int nodelay, int intervalMs, int resend, bool nc);
    // Window sizes in segments; both must be above 0.
    int SetWindowSize(std::uint32_t sendWindow, std::uint32_t receiveWindow);
    // Largest datagram in bytes, header included; at least MTU_MIN.
    int SetMtu(std::uint32_t mtu);
    // Transmissions of one segment after which State() becomes STATE_DEAD; at least 1.
    int SetDeadLink(std::uint32_t transmissions);

    // Queues one message, cut into fragments of at most Mss() bytes. Returns OK, ERR_EMPTY, or
    // ERR_TOO_MANY_FRAGMENTS when it needs more than MAX_FRAGMENTS or the receive window.
    int Send(std::span<const std::uint8_t> message);
    int Send(std::span<const std::byte> message);

    // Takes one received datagram. Every segment is checked before any is used, so a datagram
    // with a bad segment changes nothing. Returns OK or one of the ERR_ codes of Input.
    int Input(std::span<const std::uint8_t> datagram);
    int Input(std::span<const std::byte> datagram);

    // Size of the next complete message, or ERR_NO_MESSAGE. Empty messages are never delivered.
    int PeekSize() const;
    // Moves the next complete message into buffer; returns its size, ERR_NO_MESSAGE or
    // ERR_BUFFER_TOO_SMALL (the message then stays queued).
    int Receive(std::span<std::uint8_t> buffer);

    // Advances the engine to currentMs and flushes when the interval has passed.
    void Update(std::uint32_t currentMs);
    // When Update should next be called (ms, same clock); currentMs when it is due now.
    std::uint32_t Check(std::uint32_t currentMs) const;
    // Sends acks, probes, due segments and new data now, at the time of the last Update (0 before
    // the first one).
    void Flush();

    int State() const { return state_; }
    std::uint32_t Conv() const { return conv_; }
    std::uint32_t Mtu() const { return mtu_; }
    std::uint32_t Mss() const { return mss_; }
    std::uint32_t RtoMs() const { return rxRto_; }
    std::uint32_t SendWindow() const { return sndWnd_; }
    std::uint32_t ReceiveWindow() const { return rcvWnd_; }
    std::uint32_t RemoteWindow() const { return rmtWnd_; }

    // Segments not yet acknowledged or not yet sent.
    std::size_t WaitSnd() const { return sndBuf_.size() + sndQueue_.size(); }
    std::size_t SendQueueCount() const { return sndQueue_.size(); }
    std::size_t SendBufferCount() const { return sndBuf_.size(); }
    std::size_t ReceiveQueueCount() const { return rcvQueue_.size(); }
    std::size_t ReceiveBufferCount() const { return rcvBuf_.size(); }
    // Drops the messages not yet handed to the window; segments in flight stay.
    void ClearSendQueue() { sndQueue_.clear(); }

private:
    struct Segment {
        std::uint32_t conv = 0;
        std::uint8_t cmd = 0;
        std::uint8_t frg = 0;
        std::uint16_t wnd = 0;
        std::uint32_t ts = 0;
        std::uint32_t sn = 0;
        std::uint32_t una = 0;
        std::uint32_t resendTs = 0;
        std::uint32_t rto = 0;
        std::uint32_t fastAck = 0;
        std::uint32_t xmit = 0;
        std::vector<std::uint8_t> data;
    };

    static constexpr std::uint32_t ASK_SEND = 1;  // send a window probe
    static constexpr std::uint32_t ASK_TELL = 2;  // tell our window

    void UpdateRtt(std::int32_t rtt);
    void ShrinkSendBuffer();
    void AcknowledgeUpTo(std::uint32_t una);
    void Acknowledge(std::uint32_t sn);
    void CountFastAck(std::uint32_t sn);
    void AcceptData(Segment&& segment);
    void MoveReadyToQueue();
    void DropEmptyMessages();
    std::uint16_t UnusedWindow() const;
    void Append(const Segment& segment, std::span<const std::uint8_t> data);
    void FlushOutput();

    std::uint32_t conv_;
    Output output_;
    std::uint32_t mtu_ = MTU_DEFAULT;
    std::uint32_t mss_ = MTU_DEFAULT - OVERHEAD;
    int state_ = STATE_OK;

    std::uint32_t sndUna_ = 0;
    std::uint32_t sndNxt_ = 0;
    std::uint32_t rcvNxt_ = 0;

    std::uint32_t ssthresh_ = SSTHRESH_INIT;
    std::uint32_t cwnd_ = 1;
    std::uint32_t incr_ = 0;
    std::uint32_t sndWnd_ = WND_SND_DEFAULT;
    std::uint32_t rcvWnd_ = WND_RCV_DEFAULT;
    std::uint32_t rmtWnd_ = WND_RCV_DEFAULT;

    std::int32_t rxSrtt_ = 0;
    std::int32_t rxRttVar_ = 0;
    std::uint32_t rxRto_ = RTO_DEFAULT_MS;
    std::uint32_t rxMinRto_ = RTO_MIN_MS;

    std::uint32_t current_ = 0;
    std::uint32_t interval_ = INTERVAL_DEFAULT_MS;
    std::uint32_t tsFlush_ = INTERVAL_DEFAULT_MS;
    bool updated_ = false;

    std::uint32_t probe_ = 0;
    std::uint32_t tsProbe_ = 0;
    std::uint32_t probeWait_ = 0;

    std::uint32_t deadLink_ = DEAD_LINK_DEFAULT;
    int nodelay_ = 0;
    std::uint32_t fastResend_ = 0;
    bool noCwnd_ = false;

    std::deque<Segment> sndQueue_;  // messages cut into segments, not yet in the window
    std::deque<Segment> sndBuf_;    // sent or sendable, ordered by sn, waiting for their ack
    std::deque<Segment> rcvQueue_;  // in order, ready to be received
    std::deque<Segment> rcvBuf_;    // arrived ahead of rcvNxt_, ordered by sn
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ackList_;  // (sn, ts) to acknowledge

    std::vector<std::uint8_t> buffer_;  // the datagram being assembled
};

}  // namespace Corvel
