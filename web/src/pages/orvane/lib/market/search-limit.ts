// One live check sends at most this many distinct market searches: the controller refuses more before
// anything is queued, and the market provider again before anything is read.

export const MAX_SEARCHES_PER_CHECK = 5;

export const TOO_MANY_SEARCHES = "Select at most five different item searches per check";
