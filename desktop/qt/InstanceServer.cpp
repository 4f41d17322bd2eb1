#include "desktop/qt/InstanceServer.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include "desktop/InstanceHandover.h"

namespace pelorin {
namespace {

// How long a connection may take to say what it has to say.
constexpr int kConnectionMs = 5000;

}  // namespace

InstanceServer::InstanceServer(const std::filesystem::path& socket, QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)) {
    if (socket.empty()) return;
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // Asked first: listening with these options puts the new socket in the
    // path's place whatever is there, and would take it from a program that
    // listens. Only a file that nothing answers at is taken over.
    if (InstanceListening(socket)) return;
    const QString path = QString::fromStdString(socket.string());
    if (!server_->listen(path)) {
        QLocalServer::removeServer(path);
        if (!server_->listen(path)) return;
    }
    connect(server_, &QLocalServer::newConnection, this, &InstanceServer::Take);
}

InstanceServer::~InstanceServer() { server_->close(); }

bool InstanceServer::Listening() const { return server_->isListening(); }

void InstanceServer::Take() {
    while (QLocalSocket* connection = server_->nextPendingConnection()) {
        connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
        if (!PeerIsThisUser(static_cast<int>(connection->socketDescriptor()))) {
            connection->abort();
            continue;
        }
        auto* limit = new QTimer(connection);
        limit->setSingleShot(true);
        connect(limit, &QTimer::timeout, connection, &QLocalSocket::abort);
        limit->start(kConnectionMs);
        connect(connection, &QLocalSocket::readyRead, connection, [this, connection, limit] {
            const QByteArray bytes = connection->peek(kMaxHandoverBytes + 1);
            const DecodedHandover decoded =
                DecodeHandover(std::string_view(bytes.constData(), bytes.size()));
            if (decoded.status == DecodedHandover::kIncomplete) return;
            limit->stop();
            connection->readAll();
            if (decoded.status == DecodedHandover::kBad) return connection->abort();
            connection->write(kHandoverAnswer.data(), static_cast<qint64>(kHandoverAnswer.size()));
            connection->disconnectFromServer();
            QStringList words;
            for (const std::string& word : decoded.words) words << QString::fromStdString(word);
            emit received(words);
        });
    }
}

}  // namespace pelorin
