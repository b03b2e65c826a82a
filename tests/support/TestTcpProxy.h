#pragma once
// A TCP relay on 127.0.0.1 for network faults that a server cannot make by itself: a peer that
// goes silent in the middle of a conversation while its connection stays open.
//
//   zandolin::test::TTestTcpProxy proxy(server.Port());   // relays proxy.Port() to the server
//   ... the program connects to 127.0.0.1:proxy.Port() ...
//   proxy.Stall();   // every connection open now stops relaying in both directions, stays open
//                    // until the proxy goes; connections made later are relayed again

#include "support/TestListener.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zandolin::test {

class TTestTcpProxy {
public:
    explicit TTestTcpProxy(int targetPort);
    ~TTestTcpProxy();
    TTestTcpProxy(const TTestTcpProxy&) = delete;
    TTestTcpProxy& operator=(const TTestTcpProxy&) = delete;

    int Port() const { return FListener.Port(); }
    // Connections accepted so far.
    int Accepted() const { return FListener.Accepted(); }
    void Stall();

private:
    struct TRelay;
    void Relay(int client);

    int FTargetPort = 0;
    std::mutex FLock;
    std::vector<std::unique_ptr<TRelay>> FRelays;
    TLoopbackListener FListener; // last: it relays connections into the members above
};

} // namespace zandolin::test
