#!/usr/bin/env bash
# Installs what the build and the tests need and is not yet on this machine (Debian 12, as root).
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  build-essential cmake pkg-config clang libclang-rt-14-dev clang-format-14 clang-tidy-14
  libgtk-3-dev libwebkit2gtk-4.1-dev libsqlite3-dev libcurl4-openssl-dev libbrotli-dev
  nlohmann-json3-dev libgtest-dev googletest
  webkit2gtk-driver xvfb xauth chromium openssl ca-certificates
)

missing=()
for package in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if ! command -v node >/dev/null || ! node -e 'const [a,b]=process.versions.node.split(".").map(Number);process.exit(a>20||(a===20&&b>=19)?0:1)'; then
  echo "setup: Node.js 20.19 or newer is required" >&2
  exit 1
fi

# npm ci only when the lock file changed since the last install.
stamp=web/node_modules/.orvane-lock-stamp
lock_sum=$(sha256sum web/package-lock.json | cut -d' ' -f1)
if [[ ! -f $stamp || $(cat "$stamp") != "$lock_sum" ]]; then
  (cd web && npm ci --no-audit --no-fund)
  echo "$lock_sum" >"$stamp"
fi
