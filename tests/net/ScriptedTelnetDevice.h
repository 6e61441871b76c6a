#pragma once

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// A Telnet device of our own on a loopback address, 127.0.0.1 unless told
// otherwise (every 127.x.y.z reaches loopback, so two devices may take one
// port on two addresses): it serves one connection after the other, plays the same script on each (send chunks, wait for what the client
// sends or for the test, close) and records every byte it receives.
class ScriptedTelnetDevice {
public:
    struct Step {
        enum class Kind { Send, Await, Hold, Pause, CloseSending, Close, Reset, SendUntilClosed };
        Kind kind;
        QByteArray bytes;
        std::chrono::milliseconds duration{};
    };
    static Step Send(QByteArray bytes) { return {Step::Kind::Send, std::move(bytes)}; }
    // Waits (at most ten seconds) until the bytes received since the last
    // Await contain `bytes`.
    static Step Await(QByteArray bytes) { return {Step::Kind::Await, std::move(bytes)}; }
    // Waits (at most ten seconds) until the test calls release().
    static Step Hold() { return {Step::Kind::Hold, {}}; }
    // Sends nothing for this long, as a router building its configuration.
    static Step Pause(std::chrono::milliseconds duration) { return {Step::Kind::Pause, {}, duration}; }
    // Ends the device's sending side only: the client sees the connection
    // end, while the device keeps recording what still arrives.
    static Step CloseSending() { return {Step::Kind::CloseSending, {}}; }
    static Step Close() { return {Step::Kind::Close, {}}; }
    // Ends the connection with a reset, as a device that reboots or a
    // firewall that drops the session does.
    static Step Reset() { return {Step::Kind::Reset, {}}; }
    // A device that never stops talking: sends the bytes again and again,
    // one poll for what the client sends apart, until the client closes.
    static Step SendUntilClosed(QByteArray bytes) { return {Step::Kind::SendUntilClosed, std::move(bytes)}; }

    // One connection after the other, or each on a thread of its own, as many
    // devices behind one address "0.0.0.0" would serve a fleet.
    enum class Serving { OneAfterAnother, AllAtOnce };

    // Listens at once; a failed bind throws std::runtime_error.
    explicit ScriptedTelnetDevice(std::vector<Step> script = {}, uint16_t port = 23,
                                  const char *address = "127.0.0.1", Serving serving = Serving::OneAfterAnother);
    ~ScriptedTelnetDevice();
    ScriptedTelnetDevice(const ScriptedTelnetDevice &) = delete;
    ScriptedTelnetDevice &operator=(const ScriptedTelnetDevice &) = delete;

    // Lets the script go on past its Hold step.
    void release();

    // These only look; tests wait for them with a bounded wait of their choice.
    int connectionCount() const;
    QByteArray received(int connection) const;
    // The client closed this connection (the device saw its end of stream).
    bool closedByClient(int connection) const;

private:
    struct Connection {
        QByteArray received;
        bool closedByClient = false;
    };

    void serve(std::stop_token stopping);
    void play(int fd, int index, std::stop_token stopping);
    // Reads what is there within a short poll; false once the stream ended.
    bool readSome(int fd, int index);
    bool awaitReceived(int fd, int index, const QByteArray &bytes, qsizetype &searchFrom, std::stop_token stopping);

    bool awaitRelease(std::stop_token stopping);

    const std::vector<Step> script_;
    const Serving serving_;
    int listener_ = -1;
    mutable std::mutex mutex_;
    std::vector<Connection> connections_;
    bool released_ = false;
    std::condition_variable_any releasedChanged_;
    std::jthread server_;
    // AllAtOnce: the connections' threads, the server thread's alone.
    std::vector<std::jthread> sessions_;
};
