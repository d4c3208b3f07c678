# Sourced by the tree's scripts: wine_path PATH prints a path of this
# machine as the tree's Windows programs under Wine name it. The checkout is
# a drive of its own in the tests' prefixes (wine-prefix-init links
# dosdevices/t: to it), as a simulator's user would subst a deep folder:
# a path under it keeps under Windows' 260 characters whatever the folder's
# length. Anything else is on Wine's drive Z:, the root. The one place a
# Wine path is spelled in a script (cmake/ProgramPath.cmake reads the letter
# from here). The sourcing script may set wine_checkout first (sh has no
# BASH_SOURCE).
checkout_drive=T
wine_checkout=${wine_checkout:-$(cd "$(dirname "$BASH_SOURCE")/.." && pwd)}
wine_path() {
  case $1 in
    [A-Za-z]:*) printf '%s' "$1"; return ;;
    /*) set -- "$1" ;;
    *) set -- "$PWD/$1" ;;
  esac
  case $1 in
    "$wine_checkout") printf '%s:/' "$checkout_drive" ;;
    "$wine_checkout"/*) printf '%s:%s' "$checkout_drive" "${1#"$wine_checkout"}" ;;
    *) printf 'Z:%s' "$1" ;;
  esac
}
# unix_path WINE_PATH: the other way, for a path wine_path (or
# cmake/ProgramPath.cmake) made.
unix_path() {
  case $1 in
    "$checkout_drive":*) printf '%s%s' "$wine_checkout" "${1#"$checkout_drive":}" ;;
    Z:*) printf '%s' "${1#Z:}" ;;
    *) printf '%s' "$1" ;;
  esac
}
