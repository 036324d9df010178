#!/usr/bin/env bash
# Installs what the build and the tests need and is not yet on this machine (Debian 12, as root).
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  build-essential cmake pkg-config clang libclang-rt-14-dev clang-format-14 clang-tidy-14
  libgtk-3-dev libwebkit2gtk-4.1-dev libsqlite3-dev libcurl4-openssl-dev libbrotli-dev libdeflate-dev
  nlohmann-json3-dev libgtest-dev googletest
  webkit2gtk-driver xvfb xauth openbox x11-utils chromium openssl ca-certificates
)
# Debian 12's own Node.js is 18: it only brings npm, which installs these from the npm registry.
NODE_VERSION=20.20.2
NPM_VERSION=11.19.1
NODE_PREFIX=/usr/local

# Installs those of the given Debian packages that are missing (one query for all: every start asks).
apt_install() {
  local missing=() package status name
  local -A installed=()
  while read -r status name; do
    if [[ $status == ii ]]; then installed[$name]=1; fi
  done < <(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "$@" 2>/dev/null)
  for package in "$@"; do
    [[ -n ${installed[$package]:-} ]] || missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

node_suitable() {
  command -v node >/dev/null && node -e 'const [a,b]=process.versions.node.split(".").map(Number);process.exit(a>20||(a===20&&b>=19)?0:1)'
}

apt_install "${APT_PACKAGES[@]}"

if ! node_suitable; then
  apt_install nodejs npm
  echo "setup: installing Node.js $NODE_VERSION and npm $NPM_VERSION into $NODE_PREFIX"
  npm install --global --prefix "$NODE_PREFIX" --no-audit --no-fund "node-linux-$(node -p process.arch)@$NODE_VERSION"
  hash -r
  if ! node_suitable; then
    echo "setup: Node.js 20.19 or newer is required; the one installed is $NODE_PREFIX/bin/node, which PATH must name before $(command -v node)" >&2
    exit 1
  fi
  # Only now: npm refuses to install an npm whose engines the running Node.js does not meet.
  npm install --global --prefix "$NODE_PREFIX" --no-audit --no-fund "npm@$NPM_VERSION"
  hash -r
fi

# npm ci only when the lock file changed since the last install.
stamp=web/node_modules/.orvane-lock-stamp
lock_sum=$(sha256sum web/package-lock.json | cut -d' ' -f1)
if [[ ! -f $stamp || $(cat "$stamp") != "$lock_sum" ]]; then
  (cd web && npm ci --no-audit --no-fund)
  echo "$lock_sum" >"$stamp"
fi
