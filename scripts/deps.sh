#!/bin/sh
# Installs the Debian 12 packages the build, the tests and the demo need, when missing.
# Usage: scripts/deps.sh [extra packages...]
set -e
PACKAGES="cmake g++ make pkg-config googletest libgtest-dev libbenchmark-dev \
  libx11-dev libxtst-dev libfreetype-dev fonts-liberation2 libpng-dev libsndfile1-dev \
  xvfb xauth $*"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
