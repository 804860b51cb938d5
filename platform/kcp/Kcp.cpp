/*
 * Carries messages whole and in order over datagrams that may be lost, repeated or reordered. Send
 * cuts a message into fragments in sndQueue_; Flush, driven by Update, numbers them, moves them to
 * sndBuf_ and writes them out, and they stay there until acknowledged. Input removes acknowledged
 * segments and sorts arriving data through rcvBuf_ into rcvQueue_, where Receive takes whole
 * messages. Time comes from the caller through Update, and Check tells when to call it next.
 * Nothing here locks, so calls on one object must not overlap.
 */
#include "platform/kcp/Kcp.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace Corvel {

namespace {

// Signed distance from b to a; correct across the 32-bit wrap as long as they are < 2^31 apart.
std::int32_t Diff(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b); }

// Least significant byte first whatever the host's order: 01 02 00 00 reads as 513. The caller
// must have checked that four bytes are there.
std::uint32_t Read32(std::span<const std::uint8_t> d, std::size_t at) {
    return static_cast<std::uint32_t>(d[at]) | static_cast<std::uint32_t>(d[at + 1]) << 8 |
           static_cast<std::uint32_t>(d[at + 2]) << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

std::uint16_t Read16(std::span<const std::uint8_t> d, std::size_t at) {
    return static_cast<std::uint16_t>(d[at] | d[at + 1] << 8);
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 24));
}

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

bool IsKnownCommand(std::uint8_t cmd) {
    return cmd == Kcp::CMD_PUSH || cmd == Kcp::CMD_ACK || cmd == Kcp::CMD_WASK || cmd == Kcp::CMD_WINS;
}

}  // namespace

Kcp::Kcp(std::uint32_t conv, Output output) : conv_(conv), output_(std::move(output)) {
    buffer_.reserve(mtu_);
}

// A negative number leaves its setting as it was, but nc is applied on each call. A resend of 0
// turns fast resend off.
void Kcp::SetNoDelay(int nodelay, int intervalMs, int resend, bool nc) {
    if (nodelay >= 0) {
        nodelay_ = nodelay;
        rxMinRto_ = nodelay != 0 ? RTO_NODELAY_MIN_MS : RTO_MIN_MS;
    }
    if (intervalMs >= 0) {
        interval_ = std::clamp(static_cast<std::uint32_t>(intervalMs), INTERVAL_MIN_MS, INTERVAL_MAX_MS);
    }
    if (resend >= 0) fastResend_ = static_cast<std::uint32_t>(resend);
    noCwnd_ = nc;
}

int Kcp::SetWindowSize(std::uint32_t sendWindow, std::uint32_t receiveWindow) {
    // With a send window of 0 no segment would ever leave the queue, and with a receive window of
    // 0 no data would be accepted.
    if (sendWindow == 0 || receiveWindow == 0) return ERR_INVALID_ARGUMENT;
    sndWnd_ = sendWindow;
    rcvWnd_ = receiveWindow;
    return OK;
}

int Kcp::SetMtu(std::uint32_t mtu) {
    if (mtu < MTU_MIN) return ERR_INVALID_ARGUMENT;
    mtu_ = mtu;
    // The most data that fits into one datagram beside a header.
    mss_ = mtu - OVERHEAD;
    buffer_.reserve(mtu_);
    return OK;
}

int Kcp::SetDeadLink(std::uint32_t transmissions) {
    if (transmissions == 0) return ERR_INVALID_ARGUMENT;
    deadLink_ = transmissions;
    return OK;
}

int Kcp::Send(std::span<const std::byte> message) {
    return Send(std::span(reinterpret_cast<const std::uint8_t*>(message.data()), message.size()));
}

int Kcp::Send(std::span<const std::uint8_t> message) {
    // An empty message would be a segment the receiver can neither tell from "nothing" nor skip.
    if (message.empty()) return ERR_EMPTY;
    // Rounds up: with mss_ 1000, a message of 2500 bytes becomes three fragments of 1000, 1000 and
    // 500 bytes.
    const std::size_t count = (message.size() + mss_ - 1) / mss_;
    // The receiver can only put a message together when all its fragments fit its receive window.
    if (count > MAX_FRAGMENTS || count > rcvWnd_) return ERR_TOO_MANY_FRAGMENTS;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t from = i * mss_;
        const std::size_t size = std::min<std::size_t>(mss_, message.size() - from);
        Segment segment;
        // Counts down to 0, so three fragments carry 2, 1, 0. The receiver knows the end of a
        // message by the 0.
        segment.frg = static_cast<std::uint8_t>(count - 1 - i);
        segment.data.assign(message.begin() + from, message.begin() + from + size);
        sndQueue_.push_back(std::move(segment));
    }
    return OK;
}

int Kcp::Input(std::span<const std::byte> datagram) {
    return Input(std::span(reinterpret_cast<const std::uint8_t*>(datagram.data()), datagram.size()));
}

int Kcp::Input(std::span<const std::uint8_t> datagram) {
    if (datagram.size() < OVERHEAD) return ERR_TRUNCATED;

    // Check the whole datagram first: a bad segment anywhere means nothing of it is used.
    for (std::size_t at = 0; at < datagram.size();) {
        const std::size_t left = datagram.size() - at;
        if (left < OVERHEAD) return ERR_TRUNCATED;
        if (Read32(datagram, at) != conv_) return ERR_WRONG_CONV;
        if (!IsKnownCommand(datagram[at + 4])) return ERR_UNKNOWN_CMD;
        const std::uint32_t len = Read32(datagram, at + 20);
        // left is at least OVERHEAD here, so the subtraction cannot wrap, and a huge len is
        // refused before it is added to anything.
        if (len > left - OVERHEAD) return ERR_LEN_BEYOND_DATA;
        at += OVERHEAD + len;
    }

    // Kept to work out below how many segments the whole datagram acknowledged.
    const std::uint32_t previousUna = sndUna_;
    bool gotAck = false;
    std::uint32_t maxAck = 0;

    for (std::size_t at = 0; at < datagram.size();) {
        const std::uint8_t cmd = datagram[at + 4];
        const std::uint8_t frg = datagram[at + 5];
        const std::uint16_t wnd = Read16(datagram, at + 6);
        const std::uint32_t ts = Read32(datagram, at + 8);
        const std::uint32_t sn = Read32(datagram, at + 12);
        const std::uint32_t una = Read32(datagram, at + 16);
        const std::uint32_t len = Read32(datagram, at + 20);
        const auto data = datagram.subspan(at + OVERHEAD, len);
        at += OVERHEAD + len;

        // Each segment, whatever its command, carries the peer's free window and una, the next sn
        // it waits for, so both are applied before the command itself.
        rmtWnd_ = wnd;
        AcknowledgeUpTo(una);
        ShrinkSendBuffer();

        switch (cmd) {
        case CMD_ACK: {
            const std::int32_t rtt = Diff(current_, ts);
            // The ts is our own send time echoed back; one that lies ahead of current_ gives no
            // sample.
            if (rtt >= 0) UpdateRtt(rtt);
            Acknowledge(sn);
            // Removing the oldest segment moves sndUna_, which the range checks of later acks rely
            // on.
            ShrinkSendBuffer();
            // The first ack is taken whatever its value, because the initial 0 is no valid base
            // for a comparison that wraps.
            if (!gotAck || Diff(sn, maxAck) > 0) maxAck = sn;
            gotAck = true;
            break;
        }
        case CMD_PUSH:
            // With rcvNxt_ 10 and rcvWnd_ 4, sn 10 to 13 are acknowledged and offered to
            // AcceptData, and sn 8 is only acknowledged. An sn of 14 is dropped without an ack, so
            // the peer sends it again later.
            if (Diff(sn, rcvNxt_ + rcvWnd_) < 0) {
                // Ack also what we already have: the peer may have lost our first ack.
                ackList_.emplace_back(sn, ts);
                if (Diff(sn, rcvNxt_) >= 0) {
                    Segment segment;
                    segment.conv = conv_;
                    segment.cmd = cmd;
                    segment.frg = frg;
                    segment.wnd = wnd;
                    segment.ts = ts;
                    segment.sn = sn;
                    segment.una = una;
                    segment.data.assign(data.begin(), data.end());
                    AcceptData(std::move(segment));
                }
            }
            break;
        case CMD_WASK:
            probe_ |= ASK_TELL;
            break;
        case CMD_WINS:
            break;  // the window was taken from the header above
        }
    }

    // Called once per datagram with the highest sn, so several acks arriving together count as one
    // skip for an older segment.
    if (gotAck) CountFastAck(maxAck);

    // Congestion window: slow start below the threshold, then one segment per window of acks.
    const std::uint32_t acked = static_cast<std::uint32_t>(std::max(0, Diff(sndUna_, previousUna)));
    if (acked > 0 && cwnd_ < rmtWnd_) {
        if (cwnd_ < ssthresh_) {
            cwnd_ += acked;
        } else {
            // With cwnd_ 4 and incr_ 3, two more acks make incr_ 5; the loop takes off 4 and
            // leaves cwnd_ 5 and incr_ 1.
            incr_ += acked;
            while (incr_ >= cwnd_) {
                incr_ -= cwnd_;
                ++cwnd_;
            }
        }
        cwnd_ = std::min(cwnd_, rmtWnd_);
    }
    return OK;
}

// Keeps a smoothed round trip and its variation, and derives the resend timeout from them. A first
// sample of 100 ms gives 100 and 50, so the timeout is 100 + 4 * 50 = 300 ms if interval_ is at
// most 200, before clamping. A second sample of 180 gives a variation of (150 + 80) / 4 = 57 and a
// round trip of (700 + 180) / 8 = 110, so 338 ms.
void Kcp::UpdateRtt(std::int32_t rtt) {
    // A peer may echo any ts; a sample beyond the largest rto says nothing more than that rto.
    const std::int64_t sample = std::min<std::int64_t>(rtt, RTO_MAX_MS);
    if (rxSrtt_ == 0) {
        rxSrtt_ = static_cast<std::int32_t>(sample);
        rxRttVar_ = static_cast<std::int32_t>(sample / 2);
    } else {
        const std::int64_t delta = sample > rxSrtt_ ? sample - rxSrtt_ : rxSrtt_ - sample;
        rxRttVar_ = static_cast<std::int32_t>((3 * static_cast<std::int64_t>(rxRttVar_) + delta) / 4);
        rxSrtt_ = static_cast<std::int32_t>((7 * static_cast<std::int64_t>(rxSrtt_) + sample) / 8);
        // A value of 0 means that there is no sample yet, and would make the next call start over.
        if (rxSrtt_ < 1) rxSrtt_ = 1;
    }
    const std::int64_t rto =
        rxSrtt_ + std::max<std::int64_t>(interval_, 4 * static_cast<std::int64_t>(rxRttVar_));
    rxRto_ = static_cast<std::uint32_t>(std::clamp<std::int64_t>(rto, rxMinRto_, RTO_MAX_MS));
}

// Sets sndUna_ to the oldest sn still in flight, or to sndNxt_ when there is none. It must follow
// each removal from sndBuf_, since the send window is counted from sndUna_.
void Kcp::ShrinkSendBuffer() { sndUna_ = sndBuf_.empty() ? sndNxt_ : sndBuf_.front().sn; }

// Drops what the peer has received without a gap: una 7 removes everything up to 6. sndBuf_ is
// ordered by sn, so the loop can stop at the first later one.
void Kcp::AcknowledgeUpTo(std::uint32_t una) {
    while (!sndBuf_.empty() && Diff(sndBuf_.front().sn, una) < 0) sndBuf_.pop_front();
}

void Kcp::Acknowledge(std::uint32_t sn) {
    // Outside this range the segment is already settled or was never sent.
    if (Diff(sn, sndUna_) < 0 || Diff(sn, sndNxt_) >= 0) return;
    for (auto it = sndBuf_.begin(); it != sndBuf_.end(); ++it) {
        if (it->sn == sn) {
            sndBuf_.erase(it);
            return;
        }
        // The buffer is in order, so once past sn it cannot follow: it was acknowledged before.
        if (Diff(sn, it->sn) < 0) return;
    }
}

// Notes which segments were overtaken. With 5, 6 and 8 in flight and an ack for 7, segments 5 and
// 6 each gain one; at fastResend_ such skips Flush sends them again without waiting for the
// timeout.
void Kcp::CountFastAck(std::uint32_t sn) {
    if (Diff(sn, sndUna_) < 0 || Diff(sn, sndNxt_) >= 0) return;
    for (auto& segment : sndBuf_) {
        if (Diff(sn, segment.sn) < 0) break;
        if (segment.sn != sn) ++segment.fastAck;
    }
}

// Inserts a segment at its place by sn, dropping duplicates. With 5, 7 and 9 held, sn 8 steps back
// over 9, stops behind 7 and goes in between.
void Kcp::AcceptData(Segment&& segment) {
    const std::uint32_t sn = segment.sn;
    if (Diff(sn, rcvNxt_ + rcvWnd_) >= 0 || Diff(sn, rcvNxt_) < 0) return;

    // Segments mostly arrive in order, so search from the back.
    auto it = rcvBuf_.end();
    while (it != rcvBuf_.begin()) {
        auto before = std::prev(it);
        if (before->sn == sn) return;  // duplicate
        if (Diff(sn, before->sn) > 0) break;
        it = before;
    }
    rcvBuf_.insert(it, std::move(segment));
    MoveReadyToQueue();
}

// Moves the unbroken run starting at rcvNxt_: with rcvNxt_ 5 and segments 5, 6 and 8 held, 5 and 6
// move and 8 waits for 7. A full queue stops it too, so rcvNxt_, which is sent to the peer as una,
// counts only segments that reached the queue.
void Kcp::MoveReadyToQueue() {
    while (!rcvBuf_.empty() && rcvBuf_.front().sn == rcvNxt_ && rcvQueue_.size() < rcvWnd_) {
        rcvQueue_.push_back(std::move(rcvBuf_.front()));
        rcvBuf_.pop_front();
        ++rcvNxt_;
    }
    DropEmptyMessages();
}

void Kcp::DropEmptyMessages() {
    // A complete message of no bytes would look like "no message" to PeekSize and block the queue.
    while (!rcvQueue_.empty()) {
        std::size_t total = 0;
        std::size_t count = 0;
        bool complete = false;
        for (const auto& segment : rcvQueue_) {
            total += segment.data.size();
            ++count;
            if (segment.frg == 0) {
                complete = true;
                break;
            }
            if (total > 0) return;
        }
        // Without its last fragment the message may still gain bytes, so it stays.
        if (!complete || total > 0) return;
        rcvQueue_.erase(rcvQueue_.begin(), rcvQueue_.begin() + static_cast<std::ptrdiff_t>(count));
    }
}

// Adds up the first message, and reports none until the fragment with frg 0 is in the queue.
// DropEmptyMessages keeps empty messages out, so a caller does not see 0.
int Kcp::PeekSize() const {
    std::size_t total = 0;
    for (const auto& segment : rcvQueue_) {
        total += segment.data.size();
        if (segment.frg == 0) {
            return static_cast<int>(std::min<std::size_t>(total, std::numeric_limits<int>::max()));
        }
    }
    return ERR_NO_MESSAGE;
}

int Kcp::Receive(std::span<std::uint8_t> buffer) {
    const int size = PeekSize();
    if (size < 0) return size;
    // Nothing has been removed yet, so the caller can try again with a larger buffer.
    if (static_cast<std::size_t>(size) > buffer.size()) return ERR_BUFFER_TOO_SMALL;

    // Measured before the fragments are taken out, because MoveReadyToQueue may fill the queue
    // again at once; then there is no room to announce.
    const bool wasFull = rcvQueue_.size() >= rcvWnd_;
    std::size_t at = 0;
    while (!rcvQueue_.empty()) {
        Segment& segment = rcvQueue_.front();
        const bool last = segment.frg == 0;
        // memcpy must not be given a null pointer even for zero bytes, and an empty vector may
        // have one.
        if (!segment.data.empty()) std::memcpy(buffer.data() + at, segment.data.data(), segment.data.size());
        at += segment.data.size();
        rcvQueue_.pop_front();
        if (last) break;
    }
    MoveReadyToQueue();
    // The peer stopped sending on our zero window; tell it at once that there is room again.
    if (wasFull && rcvQueue_.size() < rcvWnd_) probe_ |= ASK_TELL;
    return size;
}

std::uint16_t Kcp::UnusedWindow() const {
    if (rcvQueue_.size() >= rcvWnd_) return 0;
    // The header has 16 bits for the window, so a larger one is announced as 65535.
    return static_cast<std::uint16_t>(std::min<std::size_t>(rcvWnd_ - rcvQueue_.size(), 0xFFFF));
}

// Gathers segments into one datagram and sends it off first if the next would exceed mtu_. The
// field order must agree with the offsets read in Input: cmd at 4, frg at 5, wnd at 6, ts at 8, sn
// at 12, una at 16, length at 20.
void Kcp::Append(const Segment& segment, std::span<const std::uint8_t> data) {
    if (!buffer_.empty() && buffer_.size() + OVERHEAD + data.size() > mtu_) FlushOutput();
    Put32(buffer_, segment.conv);
    buffer_.push_back(segment.cmd);
    buffer_.push_back(segment.frg);
    Put16(buffer_, segment.wnd);
    Put32(buffer_, segment.ts);
    Put32(buffer_, segment.sn);
    Put32(buffer_, segment.una);
    Put32(buffer_, static_cast<std::uint32_t>(data.size()));
    buffer_.insert(buffer_.end(), data.begin(), data.end());
}

void Kcp::FlushOutput() {
    if (buffer_.empty()) return;
    if (output_) output_(buffer_);
    buffer_.clear();
}

void Kcp::Update(std::uint32_t currentMs) {
    current_ = currentMs;
    if (!updated_) {
        updated_ = true;
        tsFlush_ = currentMs;
    }
    std::int32_t slap = Diff(current_, tsFlush_);
    // After a large jump of the clock in either direction the old schedule means nothing, so
    // flushing restarts from now.
    if (slap >= CLOCK_JUMP_MS || slap < -CLOCK_JUMP_MS) {
        tsFlush_ = current_;
        slap = 0;
    }
    if (slap >= 0) {
        tsFlush_ += interval_;
        // A late caller gets one flush, not one for each interval missed: with interval_ 100,
        // tsFlush_ 1000 and a time of 1250, the next is due at 1350, not 1100.
        if (Diff(current_, tsFlush_) >= 0) tsFlush_ = current_ + interval_;
        Flush();
    }
}

// Gives the nearest of the next flush and the earliest resend, at most interval_ ahead: a flush
// due in 40 ms and a resend in 25 give currentMs + 25. Before the first Update the answer is now.
// It handles clock jumps as Update does, but on a copy, so asking changes nothing.
std::uint32_t Kcp::Check(std::uint32_t currentMs) const {
    if (!updated_) return currentMs;
    std::uint32_t tsFlush = tsFlush_;
    const std::int32_t slap = Diff(currentMs, tsFlush);
    if (slap >= CLOCK_JUMP_MS || slap < -CLOCK_JUMP_MS) tsFlush = currentMs;
    if (Diff(currentMs, tsFlush) >= 0) return currentMs;

    std::uint32_t wait = std::min(static_cast<std::uint32_t>(Diff(tsFlush, currentMs)), interval_);
    for (const auto& segment : sndBuf_) {
        const std::int32_t untilResend = Diff(segment.resendTs, currentMs);
        if (untilResend <= 0) return currentMs;
        wait = std::min(wait, static_cast<std::uint32_t>(untilResend));
    }
    return currentMs + wait;
}

// Sends, in this order, acks, window probes, then new and repeated data, and adjusts the
// congestion window last, from what had to be repeated. It uses the time stored by Update.
void Kcp::Flush() {
    const std::uint32_t current = current_;
    const std::uint16_t wnd = UnusedWindow();

    Segment control;
    control.conv = conv_;
    control.wnd = wnd;
    control.una = rcvNxt_;

    control.cmd = CMD_ACK;
    for (const auto& [sn, ts] : ackList_) {
        // The ts goes back as it came, which lets the peer measure the round trip.
        control.sn = sn;
        control.ts = ts;
        Append(control, {});
    }
    ackList_.clear();

    // The peer has no room: ask for its window now and then, backing off, until it opens.
    if (rmtWnd_ == 0) {
        // The first flush that sees the closed window only starts the timer. Later waits grow by
        // half, so 1000 ms would become 1500 and then 2250.
        if (probeWait_ == 0) {
            probeWait_ = PROBE_INIT_MS;
            tsProbe_ = current + probeWait_;
        } else if (Diff(current, tsProbe_) >= 0) {
            probeWait_ = std::min(probeWait_ + probeWait_ / 2, PROBE_LIMIT_MS);
            tsProbe_ = current + probeWait_;
            probe_ |= ASK_SEND;
        }
    } else {
        tsProbe_ = 0;
        probeWait_ = 0;
    }

    control.sn = 0;
    control.ts = current;
    if (probe_ & ASK_SEND) {
        control.cmd = CMD_WASK;
        Append(control, {});
    }
    if (probe_ & ASK_TELL) {
        control.cmd = CMD_WINS;
        Append(control, {});
    }
    probe_ = 0;

    std::uint32_t window = std::min(sndWnd_, rmtWnd_);
    if (!noCwnd_) window = std::min(window, cwnd_);
    // At most window segments are in flight, counted from the oldest unacknowledged one: sndUna_
    // 20 and a window of 4 allow sn 20 to 23.
    while (!sndQueue_.empty() && Diff(sndNxt_, sndUna_ + window) < 0) {
        Segment segment = std::move(sndQueue_.front());
        sndQueue_.pop_front();
        segment.conv = conv_;
        segment.cmd = CMD_PUSH;
        // Numbers are given here, in queue order, which keeps sndBuf_ sorted as the ack methods
        // need.
        segment.sn = sndNxt_++;
        segment.resendTs = current;
        segment.rto = rxRto_;
        segment.fastAck = 0;
        segment.xmit = 0;
        sndBuf_.push_back(std::move(segment));
    }

    // With fast resend off, the largest number serves as a count that is not reached in practice.
    const std::uint32_t resendAfter = fastResend_ > 0 ? fastResend_ : std::numeric_limits<std::uint32_t>::max();
    // Without no-delay the first timeout gets an eighth more, to spare a resend on a slow ack.
    const std::uint32_t firstRtoExtra = nodelay_ == 0 ? (rxRto_ >> 3) : 0;
    bool fastResent = false;
    bool timedOut = false;

    for (auto& segment : sndBuf_) {
        bool send = false;
        if (segment.xmit == 0) {
            send = true;
            segment.rto = rxRto_;
            // With rxRto_ 200 and no-delay off, the first timeout comes after 200 + 25 = 225 ms.
            segment.resendTs = current + segment.rto + firstRtoExtra;
        } else if (Diff(current, segment.resendTs) >= 0) {
            send = true;
            // Take rto 200 and rxRto_ 300: mode 0 adds the larger and gives 500, mode 1 adds half
            // of rto and gives 300, and higher modes add half of rxRto_ and give 350.
            if (nodelay_ == 0) {
                segment.rto += std::max(segment.rto, rxRto_);
            } else {
                segment.rto += (nodelay_ < 2 ? segment.rto : rxRto_) / 2;
            }
            segment.rto = std::min(segment.rto, RTO_MAX_MS);
            segment.resendTs = current + segment.rto;
            // Overtaken often enough: sent again before its timeout, with rto left as it is. Past
            // FAST_RESEND_LIMIT transmissions only the timeout applies.
            timedOut = true;
        } else if (segment.fastAck >= resendAfter && segment.xmit <= FAST_RESEND_LIMIT) {
            send = true;
            segment.fastAck = 0;
            segment.resendTs = current + segment.rto;
            fastResent = true;
        }
        if (!send) continue;
        ++segment.xmit;
        // Stamped anew for each transmission, so the ack echoes this sending time and the peer
        // gets our latest window and una.
        segment.ts = current;
        segment.wnd = wnd;
        segment.una = rcvNxt_;
        Append(segment, segment.data);
        // This only marks the link as dead; the loop goes on sending.
        if (segment.xmit >= deadLink_) state_ = STATE_DEAD;
    }
    FlushOutput();

    if (fastResent) {
        // With 20 in flight and fastResend_ 2, the threshold becomes 10 and cwnd_ 12, unless
        // SSTHRESH_MIN is higher.
        const std::uint32_t inflight = sndNxt_ - sndUna_;
        ssthresh_ = std::max(inflight / 2, SSTHRESH_MIN);
        cwnd_ = ssthresh_ + resendAfter;
        incr_ = 0;
    }
    // Placed after the fast resend case so that a timeout in the same flush wins: sending starts
    // again from one segment, with the threshold at half the window.
    if (timedOut) {
        ssthresh_ = std::max(window / 2, SSTHRESH_MIN);
        cwnd_ = 1;
        incr_ = 0;
    }
    // At 0 the congestion window would let no new segment out, and so no ack could come back to
    // open it.
    if (cwnd_ < 1) cwnd_ = 1;
}

}  // namespace Corvel
