// A local HTTP form server on 127.0.0.1:80 for the support log tests: it
// records each request and answers every one with the same reply.
#pragma once

#include <windows.h>
#include <winsock.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

// The value of a form field of a request's body, still encoded.
std::string FormField(const std::string &request, const std::string &name);
