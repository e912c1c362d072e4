// A relay between the programs and the private server, for faults the server does not make
// on its own: an answer that breaks off or stalls part-way, a server that stops answering
// right after the login. The programs reach it with the host "127.0.0.1" (Relay::Host):
// the client library takes the port from MYSQL_TCP_PORT, which it reads once, at its first
// use, so a program that links the relay takes its port before main.
#pragma once

#include <memory>
#include <string>

namespace relay {

enum class Act {
    Cut,  // both sides closed, as by a server that went away
    Hold, // nothing more passes either way, as by a server that stopped answering
    Trickle, // the rest of the answer passes a byte at a time, a few a second
};

// Where in the exchange of one statement the relay acts.
enum class Point {
    Sending,  // the statement never reaches the server
    Awaiting, // it reaches the server, and no byte of the answer comes back
    Fetching, // some bytes of the answer come back, then no more
};

// The start of a client packet: the command byte and its text.
std::string QueryStarting(const std::string &text); // a statement
std::string SelectingDatabase(const std::string &name);

class Relay {
public:
    static const std::string Host;

    // Passes everything until told otherwise. A connection held for 15 s is cut, so a
    // program that waits on without a bound fails the test instead of hanging it.
    Relay();
    ~Relay();
    Relay(const Relay &) = delete;
    Relay &operator=(const Relay &) = delete;

    // The next `times` packets that begin with packetStart meet the fault at that point;
    // later ones pass. At Fetching, answerBytes of the answer pass first.
    void Break(const std::string &packetStart, Point point, Act act, int times = 1, size_t answerBytes = 2000);
    // The next connection holds all that follows its login.
    void HoldAfterLogin();
    // From now on, the packets beginning with packetStart are counted, passed or not.
    void Count(const std::string &packetStart);
    // How many of them the programs have sent since it was asked to count or break them.
    int Seen(const std::string &packetStart) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace relay
