// Local HTTP form servers for the support log tests, on port 80 of a
// loopback address of their own kind (FormServerAddress): they record each
// request and answer every one with the same reply.
#pragma once

#include <windows.h>
#include <winsock.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Where this kind's tests serve the form: 127.0.0.1 for the 64-bit test
// programs, 127.0.0.2 for the 32-bit ones, so that both kinds can run at the
// same time without one's request reaching the other's server.
const char *FormServerAddress();
// Where the program under test posts the log: its support host, resolved
// here (the bench maps the maker's host of the 32-bit build to 127.0.0.2).
// Empty when it does not resolve to FormServerAddress().
std::string ProductPostsHere();

class FormServer
{
  public:
    explicit FormServer(std::string reply);
    ~FormServer();
    std::vector<std::string> Requests();

  private:
    void Serve();

    std::string m_reply;
    SOCKET m_listen;
    std::thread m_thread;
    std::atomic<bool> m_bStop{false};
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
};

// A server on port 80 of FormServerAddress() that never serves. With a full backlog it listens
// with a backlog of 0 and fills it with connects of its own that it never
// accepts, so that a further connect never completes; otherwise it accepts
// every connection and never reads from it.
class StallingServer
{
  public:
    explicit StallingServer(bool bFullBacklog);
    ~StallingServer();
    // Empty when it stalls connects as asked, else why it cannot here.
    const std::string &Trouble() const { return m_trouble; }
    // Connections taken by its accepting thread so far.
    int Accepted();
    // Takes what waits to be accepted, then reads every connection to its end
    // (the clients have closed them): the bytes each one carried.
    std::vector<size_t> Received();

  private:
    void FillBacklog(const sockaddr_in &addr);
    void Serve();

    SOCKET m_listen;
    std::string m_trouble;
    std::vector<SOCKET> m_fillers;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<SOCKET> m_accepted;
};

// The value of a form field of a request's body, still encoded.
std::string FormField(const std::string &request, const std::string &name);
