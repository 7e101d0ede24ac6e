#include "server.h"

#include "crypto.h"
#include "json_util.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace tamrivel::devserver {

void writeJson(httplib::Response& res, int status, const std::string& json) {
    res.status = status;
    res.set_content(json, "application/json");
}

std::string headerOr(const httplib::Request& req, const std::string& name, const std::string& fallback) {
    return req.has_header(name) ? req.get_header_value(name) : fallback;
}

namespace {
std::string percentDecode(const std::string& in) {
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < in.size() && std::isxdigit(static_cast<unsigned char>(in[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(in[i + 2]))) {
            out += char(std::stoi(in.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}
}  // namespace

std::vector<std::pair<std::string, std::string>> queryParams(const httplib::Request& req) {
    std::vector<std::pair<std::string, std::string>> out;
    const auto q = req.target.find('?');
    if (q == std::string::npos)
        return out;
    const std::string query = req.target.substr(q + 1);
    std::size_t start = 0;
    while (start < query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        const std::string item = query.substr(start, end - start);
        if (!item.empty()) {
            const auto eq = item.find('=');
            out.emplace_back(percentDecode(item.substr(0, eq)),
                             eq == std::string::npos ? std::string() : percentDecode(item.substr(eq + 1)));
        }
        start = end + 1;
    }
    return out;
}

namespace {
// httplib gives handlers no socket. The connection's descriptor is the socket of this process
// whose two ends are the request's addresses; shutting it down drops the connection before any
// answer is written.
bool dropConnection(const httplib::Request& req) {
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return false;
    bool dropped = false;
    while (dirent* entry = readdir(dir)) {
        char* end = nullptr;
        long fd = std::strtol(entry->d_name, &end, 10);
        if (!end || *end || fd < 0)
            continue;
        struct stat st{};
        if (fstat(int(fd), &st) != 0 || !S_ISSOCK(st.st_mode))
            continue;
        sockaddr_in peer{}, local{};
        socklen_t lp = sizeof peer, ll = sizeof local;
        if (getpeername(int(fd), reinterpret_cast<sockaddr*>(&peer), &lp) != 0 ||
            getsockname(int(fd), reinterpret_cast<sockaddr*>(&local), &ll) != 0 ||
            peer.sin_family != AF_INET)
            continue;
        if (ntohs(peer.sin_port) != req.remote_port || ntohs(local.sin_port) != req.local_port)
            continue;
        // Reset rather than a tidy close, like a peer that went away.
        linger lg{1, 0};
        setsockopt(int(fd), SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
        shutdown(int(fd), SHUT_RDWR);
        dropped = true;
        break;
    }
    closedir(dir);
    return dropped;
}
}  // namespace

DevServer::DevServer(Config config) : m_config(std::move(config)) {
    m_store = std::make_unique<Store>(m_config.dataDir + "/devserver.sqlite3");
    if (!m_config.jwtSecret.empty()) {
        m_jwtSecret = m_config.jwtSecret;
    } else {
        auto lock = m_store->lock();
        auto stored = m_store->setting("jwt_secret");
        if (!stored) {
            stored = base64UrlEncode(randomBytes(32));
            m_store->setSetting("jwt_secret", *stored);
        }
        m_jwtSecret = *stored;
    }

    // Long-held connections (delays now, the sync stream later) must not starve the others.
    m_http.new_task_queue = [] { return new httplib::ThreadPool(64); };
    m_http.set_payload_max_length(16 * 1024 * 1024);
    // Like the hosted gateway: a client keeps one connection for many requests, and small
    // writes (an answer, a line of the sync stream) leave at once instead of waiting for
    // the peer's delayed acknowledgement.
    m_http.set_keep_alive_max_count(100000);
    m_http.set_tcp_nodelay(true);
    m_http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "unknown";
        try {
            std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        std::fprintf(stderr, "devserver: internal error: %s\n", what.c_str());
        writeJson(res, 500, R"({"code":"unexpected_failure","message":"Unexpected failure, please check server logs for more information"})");
    });
    if (m_config.verbose) {
        m_http.set_logger([](const httplib::Request& req, const httplib::Response& res) {
            std::fprintf(stderr, "devserver: %s %s -> %d\n", req.method.c_str(), req.path.c_str(), res.status);
        });
    }
    registerAuth();
    registerRest();
    registerDev();
    registerSync();
    // Registered last, so only paths no route above took.
    const auto unknown = [](const httplib::Request& req, httplib::Response& res) {
        writeJson(res, 404, toJson(QJsonObject{{"message", "no route for " + qs(req.method + " " + req.path)}}));
    };
    m_routes.Get(".*", unknown).Post(".*", unknown).Put(".*", unknown).Patch(".*", unknown).Delete(".*", unknown);
}

DevServer::~DevServer() = default;

Routes::Handler Routes::withFaults(Handler handler) {
    return [this, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
        std::optional<Fault> after;
        if (m_server.applyFaults(req, res, &after) == httplib::Server::HandlerResponse::Handled)
            return;
        handler(req, res);
        if (after)
            m_server.applyAfter(*after, req, res);
    };
}

Routes& Routes::Get(const std::string& pattern, Handler handler) {
    m_http.Get(pattern, withFaults(std::move(handler)));
    return *this;
}
Routes& Routes::Post(const std::string& pattern, Handler handler) {
    m_http.Post(pattern, withFaults(std::move(handler)));
    return *this;
}
Routes& Routes::Put(const std::string& pattern, Handler handler) {
    m_http.Put(pattern, withFaults(std::move(handler)));
    return *this;
}
Routes& Routes::Patch(const std::string& pattern, Handler handler) {
    m_http.Patch(pattern, withFaults(std::move(handler)));
    return *this;
}
Routes& Routes::Delete(const std::string& pattern, Handler handler) {
    m_http.Delete(pattern, withFaults(std::move(handler)));
    return *this;
}

int DevServer::bind() {
    if (m_config.port == 0)
        m_port = m_http.bind_to_any_port("127.0.0.1");
    else
        m_port = m_http.bind_to_port("127.0.0.1", m_config.port) ? m_config.port : -1;
    return m_port;
}

bool DevServer::listen() { return m_http.listen_after_bind(); }

void DevServer::stop() {
    m_stopping = true;
    m_stopCv.notify_all();
    m_syncHub.notify();
    m_http.stop();
}

std::string DevServer::issuer() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/auth/v1"; }

bool DevServer::checkApiKey(const httplib::Request& req, httplib::Response& res) const {
    std::string key = headerOr(req, "apikey");
    if (key.empty() && req.has_param("apikey"))
        key = req.get_param_value("apikey");
    if (key.empty()) {
        writeJson(res, 401, R"({"message":"No API key found in request","hint":"No `apikey` request header or url param was found."})");
        return false;
    }
    if (!constantTimeEquals(key, m_config.anonKey)) {
        writeJson(res, 401, R"({"message":"Invalid API key","hint":"Double check your `apikey` request header or url param."})");
        return false;
    }
    return true;
}

bool DevServer::sleepUnlessStopping(int ms) {
    std::unique_lock<std::mutex> lock(m_faultMutex);
    return !m_stopCv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping.load(); });
}

httplib::Server::HandlerResponse DevServer::applyFaults(const httplib::Request& req, httplib::Response& res,
                                                        std::optional<Fault>* after) {
    using HR = httplib::Server::HandlerResponse;
    if (req.path.rfind("/__dev/", 0) == 0)
        return HR::Unhandled;
    std::optional<Fault> hit;
    {
        std::lock_guard<std::mutex> lock(m_faultMutex);
        for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
            if (req.path.rfind(it->prefix, 0) != 0 || (!it->method.empty() && it->method != req.method))
                continue;
            hit = *it;
            if (it->remaining > 0 && --it->remaining == 0)
                m_faults.erase(it);
            break;
        }
    }
    if (!hit)
        return HR::Unhandled;
    switch (hit->kind) {
    case Fault::Delay:
        if (!sleepUnlessStopping(hit->delayMs)) {
            dropConnection(req);
            return HR::Handled;
        }
        return HR::Unhandled;
    case Fault::Drop:
        dropConnection(req);
        res.status = 500;
        return HR::Handled;
    case Fault::Status:
        res.status = hit->status;
        for (const auto& [k, v] : hit->headers)
            res.set_header(k, v);
        if (!hit->body.empty())
            res.set_content(hit->body, hit->contentType);
        return HR::Handled;
    case Fault::DelayAnswer:
    case Fault::DropAnswer:
        *after = hit;
        return HR::Unhandled;
    }
    return HR::Unhandled;
}

void DevServer::applyAfter(const Fault& fault, const httplib::Request& req, httplib::Response& res) {
    // The request has had its effect; only its answer is late or lost.
    if (fault.kind == Fault::DropAnswer || !sleepUnlessStopping(fault.delayMs)) {
        dropConnection(req);
        res.status = 500;
    }
}

}  // namespace tamrivel::devserver
