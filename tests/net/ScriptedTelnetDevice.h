#pragma once

#include <QByteArray>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// A Telnet device of our own on 127.0.0.1: it serves one connection after the
// other, plays the same script on each (send chunks, wait for what the client
// sends, pause, close) and records every byte it receives.
class ScriptedTelnetDevice {
public:
    struct Step {
        enum class Kind { Send, Await, Pause, Hold, Close };
        Kind kind;
        QByteArray bytes;
        int milliseconds = 0;
    };
    static Step Send(QByteArray bytes) { return {Step::Kind::Send, std::move(bytes)}; }
    // Waits (at most ten seconds) until the bytes received since the last
    // Await contain `bytes`.
    static Step Await(QByteArray bytes) { return {Step::Kind::Await, std::move(bytes)}; }
    // Only shapes chunks on the wire; nothing is timed by it.
    static Step Pause(int milliseconds) { return {Step::Kind::Pause, {}, milliseconds}; }
    // Waits (at most ten seconds) until the test calls release().
    static Step Hold() { return {Step::Kind::Hold, {}}; }
    static Step Close() { return {Step::Kind::Close, {}}; }

    // Listens at once; a failed bind throws std::runtime_error.
    explicit ScriptedTelnetDevice(std::vector<Step> script = {}, uint16_t port = 23);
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
    int listener_ = -1;
    mutable std::mutex mutex_;
    std::vector<Connection> connections_;
    bool released_ = false;
    std::condition_variable_any releasedChanged_;
    std::jthread server_;
};
