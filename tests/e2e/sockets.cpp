/*
 * Finds where a process's local sockets lead. descriptorsOf reads the /proc/<pid>/fd links, and
 * for each "socket:[inode]" link serversConnectedTo asks the kernel's netlink socket diagnostics
 * for the peer's inode, then asks again for the name that peer is bound to. askAbout opens a fresh
 * netlink socket for each question, sends one unix_diag_req and reads one reply of up to 1024
 * bytes. peerOf and addressOf each keep just one attribute type from that reply.
 */
#include "sockets.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

namespace {

// Asks the kernel's socket diagnostics about the local socket `inode`, for `show`
// (UDIAG_SHOW_...), and hands each attribute of the answer to `take`. False when there is
// no answer.
bool askAbout(unsigned inode, unsigned show, const std::function<void(const rtattr&)>& take) {
    const int link = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (link < 0) {
        return false;
    }
    struct {
        nlmsghdr header;
        unix_diag_req request;
    } question{};
    question.header.nlmsg_len = sizeof question;
    question.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    question.header.nlmsg_flags = NLM_F_REQUEST;
    question.request.sdiag_family = AF_UNIX;
    // Every state bit is set, so a socket matches whether it is listening, connected or in any
    // other state.
    question.request.udiag_states = ~0u;
    question.request.udiag_ino = inode;
    question.request.udiag_show = show;
    question.request.udiag_cookie[0] = INET_DIAG_NOCOOKIE;  // any socket of that inode
    question.request.udiag_cookie[1] = INET_DIAG_NOCOOKIE;
    alignas(nlmsghdr) char answer[1024];
    bool answered = false;
    if (send(link, &question, sizeof question, 0) == static_cast<ssize_t>(sizeof question)) {
        const ssize_t length = recv(link, answer, sizeof answer, 0);
        const auto* header = reinterpret_cast<const nlmsghdr*>(answer);
        if (length > 0 && NLMSG_OK(header, static_cast<unsigned>(length)) && header->nlmsg_type == SOCK_DIAG_BY_FAMILY) {
            answered = true;
            const auto* message = static_cast<const unix_diag_msg*>(NLMSG_DATA(header));
            // The bytes left for attributes: the message length less the netlink header and the
            // fixed unix_diag_msg. RTA_OK stops the walk once less than a whole attribute remains.
            int left = static_cast<int>(header->nlmsg_len - NLMSG_LENGTH(sizeof *message));
            for (auto* attribute = reinterpret_cast<const rtattr*>(message + 1); RTA_OK(attribute, left);
                 attribute = RTA_NEXT(attribute, left)) {
                take(*attribute);
            }
        }
    }
    close(link);
    return answered;
}

} // namespace

std::map<int, std::string> descriptorsOf(pid_t pid) {
    std::map<int, std::string> found;
    const std::string directory = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code ignored;
    // With the error code, a process that has gone or can't be read gives an empty map instead of
    // an exception.
    for (const auto& entry : std::filesystem::directory_iterator(directory, ignored)) {
        found[std::stoi(entry.path().filename().string())] = std::filesystem::read_symlink(entry.path(), ignored).string();
    }
    return found;
}

std::optional<unsigned> peerOf(unsigned inode) {
    std::optional<unsigned> peer;
    askAbout(inode, UDIAG_SHOW_PEER, [&](const rtattr& attribute) {
        if (attribute.rta_type == UNIX_DIAG_PEER) {
            peer = *static_cast<const unsigned*>(RTA_DATA(&attribute));
        }
    });
    return peer;
}

std::string addressOf(unsigned inode) {
    std::string address;
    askAbout(inode, UDIAG_SHOW_NAME, [&](const rtattr& attribute) {
        if (attribute.rta_type == UNIX_DIAG_NAME) {
            address.assign(static_cast<const char*>(RTA_DATA(&attribute)), RTA_PAYLOAD(&attribute));
        }
    });
    // An abstract name starts with a NUL byte, which becomes '@'; the cut at the next NUL then
    // drops any padding, so "\0x" gives "@x".
    if (!address.empty() && address.front() == '\0') {
        address.front() = '@';
    }
    return address.substr(0, address.find('\0'));
}

std::vector<std::string> serversConnectedTo(pid_t pid) {
    std::vector<std::string> servers;
    for (const auto& [fd, what] : descriptorsOf(pid)) {
        if (!what.starts_with("socket:[")) {
            continue;
        }
        // substr(8) skips "socket:[" and stoul stops at the closing ']', so "socket:[12345]" gives
        // 12345.
        const std::optional<unsigned> peer = peerOf(static_cast<unsigned>(std::stoul(what.substr(8))));
        if (peer) {
            const std::string address = addressOf(*peer);
            // A peer bound to no name gives an empty address and is left out.
            if (!address.empty()) {
                servers.push_back(address);
            }
        }
    }
    return servers;
}
