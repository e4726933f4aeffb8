#pragma once
#include <string>

class PhotoItem;

// What a stored photo is, whatever becomes of the files beside it: a text kept with the photo's own file ("p.im") as
// an extended attribute of it, given the first time it is asked for and never changed after, so that a photo whose
// metadata, record of saves or companions were lost (a cut erase of an earlier version, a hand, a damaged disk) is
// still the photo it was, and another photo stored later in the same folder is another. It is the photo's place in
// the store and its capture time as its metadata held them then ("0001/0002 taken 1704067200.25"), as earlier versions
// named a photo to the photo library, so that what they saved stays known; a photo whose metadata holds no capture
// time has a unique mark in its place ("0001/0002 stored <UUID>"). The attribute goes with the file wherever it is
// renamed; on a file system that keeps no such attributes the text is made afresh at each asking, as earlier
// versions made it. Any thread: two first askings at once agree on one text.
namespace photoidentity {

inline constexpr char kAttributeName[] = "user.zentrix.photo";

// The photo's identity; empty when it has no photo file to keep it with.
std::string identityOf(const PhotoItem& photo);
// The photo's place in the store: its group's and its own folder, "0001/0002".
std::string placeOf(const PhotoItem& photo);

}
