/*
 * Passes the screen's current selection and filter to one of the application hand-offs, which are
 * made once with the library folder and kept.
 */
#include "src/Classes/Sharing/ShareHandOffs.h"

#include "platform/foundation/Paths.h"
#include "src/Classes/Review/ReviewImages.h"

AppHandOffs& ShareHandOffs::handOffs()
{
    if (!m_handOffs)
        m_handOffs = std::make_shared<AppHandOffs>(shared_from_this(), paths::library());
    return *m_handOffs;
}

// Path is a pointer to an AppHandOffs member that takes photos and a filter; each export below
// names one, so all of them share this selection step.
template<class Path>
void ShareHandOffs::handOn(Path path)
{
    // Read at call time, so each hand-off gets the selection as it stands when it is chosen.
    ShareScreen::Selection chosen = m_screen->selection();
    (handOffs().*path)(std::move(chosen.photos), std::move(chosen.filter));
}

void ShareHandOffs::exportWithInstagram() { handOn(&AppHandOffs::exportWithInstagram); }

void ShareHandOffs::exportVideoWithInstagram() { handOn(&AppHandOffs::exportVideoWithInstagram); }

void ShareHandOffs::exportWithVideoSharingApp() { handOn(&AppHandOffs::exportWithVideoSharingApp); }

void ShareHandOffs::openWithMoviary() { handOn(&AppHandOffs::openWithMoviary); }

void ShareHandOffs::openWithClipora() { handOn(&AppHandOffs::openWithClipora); }

std::shared_ptr<ui::ViewController> ShareHandOffs::handOffScreen() { return m_screen->review(); }
