/*
 * Hands control to orvane::run; the process exits with 0 once that returns.
 */
#include "orvane_app.hpp"

int main() { orvane::run(); }
