#pragma once

class UserDefaults;

// When the capture screen asks the system for a rating: not before a first request was recorded, then once
// 30 days have passed since the last one.
namespace reviewprompt {

inline constexpr double requestInterval = 2592000;   // 30 days

// NO while "LastReviewRequestDate" is absent; else whether `requestInterval` has passed since it.
bool shouldRequestReview(const UserDefaults& defaults, double now);
// Stores `now` (seconds since 1970) under "LastReviewRequestDate" and synchronises.
void updateLastReviewRequestDate(UserDefaults& defaults, double now);
// The wall clock, in seconds since 1970.
double currentTime();

}
