#pragma once
// The running program's end of the one-window socket: it listens at the
// socket path (the file readable and writable by this user only), takes a
// connection only from a program of the same user, reads the words a later
// start hands over, answers, and passes them on. A socket file left by a
// program that ended is replaced; one where a program answers is left alone
// (that program stays the one the next starts hand over to).
#include <QObject>
#include <QStringList>
#include <filesystem>

class QLocalServer;

namespace pelorin {

class InstanceServer : public QObject {
    Q_OBJECT
  public:
    explicit InstanceServer(const std::filesystem::path& socket, QObject* parent = nullptr);
    ~InstanceServer() override;

    bool Listening() const;

  signals:
    // A later start's words, empty when it asked for nothing but the window.
    void received(const QStringList& words);

  private:
    void Take();

    QLocalServer* server_;
};

}  // namespace pelorin
