/*
 * Declares what the program shows on the bus, which Qt reads from the meta-object: the class info
 * names the interface, the properties become D-Bus properties and the public slots become its
 * methods. Adding a slot or a property here therefore changes the public interface. Both adaptors
 * are children of the service they point to, so it outlives their use of it and deletes them.
 */
#pragma once
// The two interfaces of the desktop's media-player protocol at
// /org/mpris/MediaPlayer2: the player program (org.mpris.MediaPlayer2) and
// its player (org.mpris.MediaPlayer2.Player). Both only forward to the
// service, which holds the player's controls.
#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

namespace pelorin {

class MprisService;

// Describes the program itself. The plain properties are constants, while Raise and Quit run the
// service's hooks.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)
  public:
    explicit MprisRootAdaptor(MprisService* service);

    bool CanQuit() const { return true; }
    bool CanRaise() const { return true; }
    // False because no track list interface is offered beside these two.
    bool HasTrackList() const { return false; }
    QString Identity() const { return QStringLiteral("Pelorin"); }
    // The name of the program's desktop file without the ".desktop" ending, by which a desktop can
    // find its icon and name.
    QString DesktopEntry() const { return QStringLiteral("org.pelorin.Pelorin"); }
    QStringList SupportedUriSchemes() const;
    QStringList SupportedMimeTypes() const;

  public slots:
    void Raise();
    void Quit();

  private:
    MprisService* service_;
};

// Reading a property asks the controls, but a change is not announced from here: MprisService
// sends PropertiesChanged by hand. A new property whose value can change must also go into its
// ChangeableProperties, or clients will keep the old value.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(double Rate READ Rate WRITE SetRate)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(double MinimumRate READ Rate)
    Q_PROPERTY(double MaximumRate READ Rate)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
    Q_PROPERTY(bool CanPlay READ CanPlay)
    Q_PROPERTY(bool CanPause READ CanPause)
    Q_PROPERTY(bool CanSeek READ CanSeek)
    Q_PROPERTY(bool CanControl READ CanControl)
  public:
    explicit MprisPlayerAdaptor(MprisService* service);

    QString PlaybackStatus() const;
    double Rate() const { return 1.0; }  // the player plays at one speed
    // Takes the write and leaves the speed alone. MinimumRate and MaximumRate also read Rate, so
    // the range announced is 1.0 to 1.0.
    void SetRate(double) {}
    QVariantMap Metadata() const;
    double Volume() const;
    void SetVolume(double volume);
    qlonglong Position() const;
    bool CanGoNext() const;
    bool CanGoPrevious() const;
    bool CanPlay() const;
    bool CanPause() const;
    bool CanSeek() const;
    bool CanControl() const { return true; }

  public slots:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong offset);
    void SetPosition(const QDBusObjectPath& trackId, qlonglong position);
    void OpenUri(const QString& uri);

  signals:
    // Emitted by the service, with the new position in microseconds, when the position jumps
    // instead of playing on.
    void Seeked(qlonglong Position);

  private:
    MprisService* service_;
};

}  // namespace pelorin
