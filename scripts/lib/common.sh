# Shared by scripts/run and scripts/test: package installation and the build.

repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# TARNEL_QT=6 (the default) builds with Qt 6 and its newer engine, TARNEL_QT=5
# with Qt 5.15; TARNEL_SANITIZE=1 adds AddressSanitizer and
# UndefinedBehaviorSanitizer. Each kind of build has a folder of its own.
qt_major="${TARNEL_QT:-6}"
case "$qt_major" in
  5|6) ;;
  *) echo "TARNEL_QT must be 5 or 6, not $qt_major" >&2; exit 2 ;;
esac
if [ "${TARNEL_SANITIZE:-0}" = 1 ]; then
  sanitize=ON
  build_dir="${TARNEL_BUILD_DIR:-$repo_root/build-qt$qt_major-asan}"
else
  sanitize=OFF
  build_dir="${TARNEL_BUILD_DIR:-$repo_root/build-qt$qt_major}"
fi

qt5_packages=(
  qtbase5-dev qtwebengine5-dev libqt5webchannel5-dev libqt5sql5-sqlite libqt5svg5 qtkeychain-qt5-dev
)
qt6_packages=(
  qt6-base-dev qt6-webengine-dev qt6-webchannel-dev libqt6sql6-sqlite libqt6svg6 qtkeychain-qt6-dev
)
qt_packages_name="qt${qt_major}_packages[@]"
build_packages=(
  cmake ninja-build g++ pkg-config "${!qt_packages_name}"
  libsecret-1-0 libsodium-dev libgumbo-dev nlohmann-json3-dev
  libcpp-httplib-dev libssl-dev libbenchmark-dev libre2-dev
)
# The public suffix list tells sites apart; the content blocker's package
# brings EasyList and EasyPrivacy, the filter lists the browser reads.
list_packages=(publicsuffix webext-ublock-origin-firefox)
test_packages=(xvfb xauth dbus dbus-x11 gnome-keyring desktop-file-utils rclone)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs whichever of the given Debian packages are not installed yet.
install_missing() {
  local missing=()
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

build_project() {
  if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S "$repo_root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DTARNEL_QT_MAJOR="$qt_major" -DTARNEL_SANITIZE="$sanitize"
  fi
  cmake --build "$build_dir"
}

# The web engine refuses to start as root unless its sandbox is off.
allow_engine_as_root() {
  if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
}
